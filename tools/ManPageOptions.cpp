// Writes the manual page with its parameter options made from the parameter table:
//   farsound-man-page TEMPLATE OUTPUT
// The comment line that names them in TEMPLATE becomes one entry per parameter.

#include "dsp/ParameterTable.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
const std::string marker = ".\\\" parameter options: one entry per row of the parameter table";

// Hyphens as roff writes a minus or a hyphen in an option.
std::string roff (const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '-' ? std::string ("\\-") : std::string (1, c);
    return out;
}

std::string parameterOptions()
{
    std::ostringstream out;
    for (const auto& row : farsound::parameterRows())
        out << ".TP\n.BI " << roff (row.option) << " \" " << row.optionValue << "\"\n"
            << row.name << ": " << roff (row.optionHelp) << ".\n";
    return out.str();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: farsound-man-page TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in (argv[1]);
    std::ostringstream page;
    for (std::string line; std::getline (in, line);)
        page << (line == marker ? parameterOptions() : line + "\n");
    std::ofstream out (argv[2]);
    out << page.str();
    if (! in.eof() || ! out)
    {
        std::cerr << "farsound-man-page: cannot make " << argv[2] << " from " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
