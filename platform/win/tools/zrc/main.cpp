// zrc: compiles a resource script into a C++ source holding the module's
// resource table.
//
//   zrc [-I folder]... [-D name[=value]]... [--depfile file] -o out.cpp script.rc
//
// Errors go to the standard error as "<file>:<line>: error: <message>" and
// end zrc with status 1, leaving no output.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Diagnostics.h"
#include "Script.h"
#include "Source.h"
#include "Table.h"

namespace {

// Turns command-line arguments into one compile run. The arguments become include folders,
// definitions and paths; a Source then reads the script into tokens, ParseScript turns those into
// resources, and BuildTable and TableSource turn these into the text that is written out. The
// definitions must be in the Source before Read, and the dependency rule comes last because it
// lists the files gathered on the way. A bad command line returns 2, a failed compile or write 1.
int Usage() {
    std::fprintf(stderr, "usage: zrc [-I folder]... [-D name[=value]]... [--depfile file] -o out.cpp script.rc\n");
    return 2;
}

// Make's rule syntax: spaces in names are escaped.
std::string Escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::string temp = path + ".tmp";
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // rename below moves it into place.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        if (!out.good()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> includes;
    std::vector<std::pair<std::string, std::string>> defines;
    std::string output, depfile, script;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes an option's value from the same argument or the next one: "-Iinc" gives "inc",
        // while "-I inc" advances i so that the loop doesn't see "inc" as the script. With nothing
        // left it gives an empty string.
        auto value = [&](std::size_t skip) -> std::string {
            if (a.size() > skip) return a.substr(skip);
            if (i + 1 < argc) return argv[++i];
            return std::string();
        };
        if (a.rfind("-I", 0) == 0) {
            includes.push_back(value(2));
        } else if (a.rfind("-D", 0) == 0) {
            std::string d = value(2);
            auto eq = d.find('=');
            // Only the first "=" splits: "A=b=c" defines A as "b=c", and a bare "A" gets an empty
            // value.
            defines.emplace_back(d.substr(0, eq), eq == std::string::npos ? std::string() : d.substr(eq + 1));
        } else if (a == "-o") {
            output = value(2);
        } else if (a == "--depfile") {
            depfile = value(9);
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (script.empty()) {
            script = a;
        } else {
            return Usage();
        }
    }
    if (script.empty() || output.empty()) return Usage();
    // Removed before compiling, so a script that fails can't leave an earlier result looking
    // current.
    std::remove(output.c_str());
    zrc::Source source(includes);
    try {
        for (const auto& [name, value] : defines) source.Define(name, value);
        std::vector<zrc::Token> tokens = source.Read(script);
        std::vector<zrc::Resource> resources = zrc::ParseScript(source, tokens);
        std::string text = zrc::TableSource(zrc::BuildTable(resources), script);
        if (!WriteFile(output, text)) {
            std::fprintf(stderr, "%s: error: cannot write the output\n", output.c_str());
            return 1;
        }
    } catch (const zrc::Error& e) {
        // A line of 0 means the error belongs to a file as a whole, so no line is printed.
        if (e.where().line > 0)
            std::fprintf(stderr, "%s:%d: error: %s\n", e.where().file.c_str(), e.where().line, e.what());
        else
            std::fprintf(stderr, "%s: error: %s\n", e.where().file.c_str(), e.what());
        return 1;
    }
    if (!depfile.empty()) {
        std::string rule = Escaped(output) + ":";
        for (const std::string& f : source.Files()) rule += " " + Escaped(f);
        rule += "\n";
        if (!WriteFile(depfile, rule)) {
            std::fprintf(stderr, "%s: error: cannot write the dependency file\n", depfile.c_str());
            return 1;
        }
    }
    return 0;
}
