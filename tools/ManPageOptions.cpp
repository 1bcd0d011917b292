// Writes the manual page with its option list made from the renderer's option table:
//   farsound-man-page TEMPLATE OUTPUT
// The comment line that names the list in TEMPLATE becomes one entry per option.

#include "OptionTable.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
const std::string marker = ".\\\" options: one entry per row of the renderer's option table";

// The text as roff prints it literally. A hyphen in a word that starts with one (an option, a
// minus sign) is written as roff's minus, which prints as the ASCII hyphen-minus that the
// command line takes; other hyphens (plug-in) stay hyphens. Backslashes, ^ and ~ would otherwise
// be read as an escape or printed as accents.
std::string roff (const std::string& text)
{
    std::string out;
    bool dashWord = false;
    char previous = ' ';
    for (char c : text)
    {
        if (previous == ' ' || previous == '(')
            dashWord = c == '-';
        previous = c;
        if (c == '-' && dashWord)
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else if (c == '^')
            out += "\\(ha";
        else if (c == '~')
            out += "\\(ti";
        else
            out += c;
    }
    return out;
}

// The entry's first line: the option in bold, its value's name in italics.
std::string heading (const farsound::render::OptionRow& row)
{
    std::string names = roff (row.name);
    if (*row.alias != '\0')
        names = roff (row.alias) + " \", \" " + names;
    if (! row.takesValue())
        return (*row.alias != '\0' ? ".BR " : ".B ") + names;
    return ".BI " + names + " \" " + roff (row.valueName) + "\"";
}

// The manual's text when it has its own, else the help's lines as one sentence; a parameter's
// starts with its name as the host shows it.
std::string description (const farsound::render::OptionRow& row)
{
    if (*row.manual != '\0')
        return row.manual;
    auto help = juce::StringArray::fromLines (row.help).joinIntoString (" ");
    if (row.parameter != nullptr)
        return row.parameter->name + (": " + help.toStdString());
    return (help.substring (0, 1).toUpperCase() + help.substring (1)).toStdString();
}

std::string optionList()
{
    std::ostringstream out;
    for (const auto& row : farsound::render::optionTable())
        out << ".TP\n" << heading (row) << "\n" << roff (description (row)) << ".\n";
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
        page << (line == marker ? optionList() : line + "\n");
    std::ofstream out (argv[2]);
    out << page.str();
    if (! in.eof() || ! out)
    {
        std::cerr << "farsound-man-page: cannot make " << argv[2] << " from " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
