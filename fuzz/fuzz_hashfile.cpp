// Hash files: the bytes as a system's .hsi along a hash path of its own,
// asked for the hashes of the seeds' entries and for collections lacking one.
#include "fuzz_support.h"

#include "media/hashfile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	vexo_fuzz::write_scratch_file("fuzz.hsi", data, size);

	for (const char *text : { "R11111111S1111111111111111111111111111111111111111", "R22222222S2222222222222222222222222222222222222222",
			"R44444444S4444444444444444444444444444444444444444", "R11111111", "" })
	{
		util::hash_collection const hashes(text);
		std::string result = "unchanged";
		bool const found = read_hash_config(vexo_fuzz::scratch_directory().c_str(), hashes, "fuzz", result);
		VEXO_FUZZ_CHECK(found || (result == "unchanged"));
	}
	return 0;
}
