/* A library no test program links, so whether the process has it loaded
   shows what a dynamic module did with it. */

const char *vexo_probe_version(void)
{
	return "probe 1.0";
}

int vexo_probe_twice(int value)
{
	return 2 * value;
}
