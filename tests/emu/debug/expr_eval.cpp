// Evaluates one expression a line from standard input over an empty symbol
// table in base 16 and prints each value in hexadecimal, or the fault.
#include "debug/express.h"

#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <string>

int main()
{
	symbol_table table;
	parsed_expression expression(table);
	std::string line;
	while (std::getline(std::cin, line))
	{
		try
		{
			expression.parse(line.c_str());
			std::printf("%" PRIx64 "\n", expression.execute_tokens());
		}
		catch (const expression_error &error)
		{
			std::printf("error at %d: %s\n", error.offset(), error.code_string());
		}
	}
	return 0;
}
