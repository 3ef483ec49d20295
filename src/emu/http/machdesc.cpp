/*
 * Streams the name and the tag of each device into a JSON writer over a memory buffer; the writer
 * escapes strings and places commas, and the text is returned.
 */
#include "machdesc.h"

#include "device/device.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

std::string machine_description_json(const std::string &name, device_t &root)
{
	rapidjson::StringBuffer buffer;
	rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
	writer.StartObject();
	writer.Key("name");
	writer.String(name.c_str(), rapidjson::SizeType(name.size()));
	writer.Key("devices");
	writer.StartArray();
	for (device_t &device : device_iterator(root))
		writer.String(device.tag());
	writer.EndArray();
	writer.EndObject();
	return std::string(buffer.GetString(), buffer.GetSize());
}
