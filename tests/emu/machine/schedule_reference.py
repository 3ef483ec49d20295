#!/usr/bin/env python3
# Expected cycle counts and local times of devices that burn every cycle they
# are granted, run together for one emulated second in passes of 1/60 s.
#
# Arguments: the clocks, in the order the devices run. One line per clock:
# "clock total_cycles local_seconds local_attoseconds runs".
#
# The rules, in exact integers:
# - a cycle lasts 10^18 // clock attoseconds; the divisor is that shifted
#   right by the smallest shift that brings it below 2^31;
# - every pass aims at the earlier of base + 16,666,666,666,666,666 and the
#   end of the second; a device granted the lag between its local time and
#   the target runs ((lag >> shift) // divisor) cycles, none when the lag
#   is shorter than a cycle, and its local time moves by that many cycles;
# - a device that ran and ends short of the target (by the part of a cycle
#   its count left out) lowers the target to its local time, never below the
#   base, for the devices after it; the pass ends the base at the target.

import sys

ATTOS = 10 ** 18
QUANTUM = 16_666_666_666_666_666


def run(clocks, end=ATTOS):
    devices = []
    for clock in clocks:
        period = ATTOS // clock
        shift = 0
        while (period >> shift) >= 2 ** 31:
            shift += 1
        devices.append({"clock": clock, "period": period, "shift": shift,
                        "divisor": period >> shift, "local": 0, "total": 0, "runs": 0})

    base = 0
    while base < end:
        target = min(base + QUANTUM, end)
        for device in devices:
            lag = target - device["local"]
            if lag < device["period"]:
                continue
            cycles = (lag >> device["shift"]) // device["divisor"]
            device["runs"] += 1
            device["total"] += cycles
            device["local"] += cycles * device["period"]
            if device["local"] < target:
                target = max(device["local"], base)
        base = target
    return devices


def main():
    for device in run([int(arg) for arg in sys.argv[1:]]):
        seconds, attos = divmod(device["local"], ATTOS)
        print(device["clock"], device["total"], seconds, attos, device["runs"])


if __name__ == "__main__":
    main()
