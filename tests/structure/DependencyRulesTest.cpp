// The dependency rules of src/README.md held against the code: every #include under src/ and
// tools/, and every module library's links in src/CMakeLists.txt, must be allowed by the module
// tables. The rules are read from the README itself, so the table stays the one place they live.
//
// A file belongs to the module named by its folder (src/<module>/... or tools/<module>/...). An
// include "<module>/..." is allowed in its own module, in a module whose "May use" cell names that
// module in backticks, when the cell names that very header (a backticked path), or when the header
// is one the README gives to every module and tool. A cell saying "everything" allows every module
// of its own table and of the tables above it. An include without a folder is the file's own
// folder. <SDL...> is allowed only in the modules of the README's "SDL appears only in" paragraph.

#include "archive/FileRead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ModuleRule {
    std::string name;
    std::set<std::string> modules; // whole modules it may use
    std::set<std::string> headers; // single headers of other modules it may use
    std::size_t order = 0;         // row position over all tables, top to bottom
};

struct Rules {
    std::map<std::string, ModuleRule> modules;
    std::set<std::string> everyoneHeaders;
    std::set<std::string> sdlModules;
};

// The backticked words of a text.
std::vector<std::string> backticked(const std::string& text) {
    std::vector<std::string> out;
    static const std::regex tick("`([^`]+)`");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tick); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::string cell;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|') {
            out.push_back(cell);
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return out;
}

// The rules of a README text: its module tables (rows "| `name` | what | may use |") and the two
// paragraphs on the file helpers and SDL.
Rules parseRules(const std::string& readme) {
    Rules rules;
    std::istringstream lines(readme);
    std::string line;
    std::vector<std::vector<std::string>> tables;          // module names of each table, in row order
    std::vector<std::pair<std::string, std::string>> uses; // module, its "May use" cell
    bool inTable = false;
    std::string paragraph;
    std::vector<std::string> paragraphs;
    while (std::getline(lines, line)) {
        const bool row = line.rfind("| `", 0) == 0;
        if (row) {
            if (!inTable) tables.emplace_back();
            inTable = true;
            const std::vector<std::string> c = cells(line);
            const std::vector<std::string> name = backticked(c.empty() ? "" : c[0]);
            if (c.size() >= 3 && name.size() == 1) {
                tables.back().push_back(name[0]);
                uses.emplace_back(name[0], c[2]);
            }
        } else if (line.rfind("|", 0) != 0) {
            inTable = false;
        }
        if (line.empty()) {
            if (!paragraph.empty()) paragraphs.push_back(paragraph);
            paragraph.clear();
        } else {
            paragraph += line + " ";
        }
    }
    if (!paragraph.empty()) paragraphs.push_back(paragraph);

    std::size_t order = 0;
    std::vector<std::string> seen; // every module of this table and those above
    for (const std::vector<std::string>& table : tables) {
        seen.insert(seen.end(), table.begin(), table.end());
        for (const std::string& name : table) {
            ModuleRule rule;
            rule.name = name;
            rule.order = order++;
            const auto use = std::find_if(uses.begin(), uses.end(), [&](const auto& u) { return u.first == name; });
            if (use->second.find("everything") != std::string::npos) rule.modules.insert(seen.begin(), seen.end());
            rules.modules[name] = rule;
        }
    }
    for (const auto& [name, cell] : uses) {
        for (const std::string& word : backticked(cell)) {
            if (word.find('/') != std::string::npos)
                rules.modules[name].headers.insert(word);
            else if (rules.modules.count(word) != 0)
                rules.modules[name].modules.insert(word);
        }
    }
    for (const std::string& p : paragraphs) {
        if (p.find("may be used by every module and tool") != std::string::npos)
            for (const std::string& word : backticked(p))
                if (word.find('/') != std::string::npos) rules.everyoneHeaders.insert(word);
        if (p.rfind("SDL appears only in", 0) == 0)
            for (const std::string& word : backticked(p))
                if (rules.modules.count(word) != 0) rules.sdlModules.insert(word);
    }
    return rules;
}

struct Include {
    std::string path;
    bool angled = false;
};

std::vector<Include> includesOf(const std::string& text) {
    std::vector<Include> out;
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::istringstream lines(text);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line))
        if (std::regex_search(line, m, include)) out.push_back({m[2].str(), m[1].str() == "<"});
    return out;
}

// What is wrong with one include of a file of `module`; empty when it is allowed.
std::string checkInclude(const Rules& rules, const std::string& module, const Include& inc) {
    const auto own = rules.modules.find(module);
    if (own == rules.modules.end()) return "the folder " + module + " has no row in the module tables";
    if (inc.angled) {
        if (inc.path.rfind("SDL", 0) == 0 && rules.sdlModules.count(module) == 0) return "SDL is not used in " + module;
        return {};
    }
    const std::size_t slash = inc.path.find('/');
    if (slash == std::string::npos) return {}; // the file's own folder
    const std::string target = inc.path.substr(0, slash);
    if (target == module || rules.everyoneHeaders.count(inc.path) != 0) return {};
    if (rules.modules.count(target) == 0) return inc.path + " is in no module";
    if (own->second.modules.count(target) != 0 || own->second.headers.count(inc.path) != 0) return {};
    return module + " may not use " + target;
}

// Every violation of the files under `root`/src and `root`/tools, one line each.
std::vector<std::string> violationsUnder(const Rules& rules, const fs::path& root) {
    std::vector<std::string> out;
    for (const char* top : {"src", "tools"}) {
        const fs::path base = root / top;
        for (const auto& entry : fs::recursive_directory_iterator(base)) {
            const fs::path& p = entry.path();
            if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
            const fs::path relative = p.lexically_relative(base);
            const std::string module = relative.begin()->string();
            const std::string where = std::string(top) + "/" + relative.generic_string();
            if (std::distance(relative.begin(), relative.end()) < 2) {
                out.push_back(where + ": not inside a module folder");
                continue;
            }
            const std::optional<std::string> text = romp::readTextFile(p, 4u << 20);
            if (!text) {
                out.push_back(where + ": cannot be read");
                continue;
            }
            for (const Include& inc : includesOf(*text)) {
                const std::string fault = checkInclude(rules, module, inc);
                if (!fault.empty()) out.push_back(where + ": #include " + inc.path + ": " + fault);
            }
        }
    }
    return out;
}

// Whether the library of `module` may link that of `target`: it may use the whole module, or one of
// its headers.
bool mayLink(const Rules& rules, const std::string& module, const std::string& target) {
    const ModuleRule& rule = rules.modules.at(module);
    if (rule.modules.count(target) != 0) return true;
    const auto inTarget = [&](const std::string& header) { return header.rfind(target + "/", 0) == 0; };
    return std::any_of(rule.headers.begin(), rule.headers.end(), inTarget) ||
           std::any_of(rules.everyoneHeaders.begin(), rules.everyoneHeaders.end(), inTarget);
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

const fs::path kRoot = ROMP_SOURCE_DIR;

Rules projectRules() {
    const std::optional<std::string> readme = romp::readTextFile(kRoot / "src" / "README.md", 1u << 20);
    if (!readme) ADD_FAILURE() << "src/README.md cannot be read";
    return parseRules(readme.value_or(""));
}

// A table in the README's form, with a few rules of each kind.
const char* const kSampleReadme = R"(| Module | What it is | May use |
|---|---|---|
| `base` | the bottom | — |
| `middle` | in between | `base` (its `Thing`) |
| `top` | the game | `middle`, and of app only `app/Record.h` |
| `app` | the program | everything |

| Module | What it is | May use |
|---|---|---|
| `tool` | a tool | everything |

The helper `base/Helper.h` may be used by
every module and tool: so it is.

SDL appears only in `app` and
`top`.
)";

TEST(DependencyRules, TheCheckerAppliesEveryKindOfRule) {
    const Rules rules = parseRules(kSampleReadme);
    ASSERT_EQ(rules.modules.size(), 5u);
    const struct {
        const char* module;
        const char* include;
        bool angled;
        bool allowed;
    } cases[] = {
        {"middle", "base/Base.h", false, true},    // a listed module
        {"middle", "middle/Own.h", false, true},   // its own module
        {"middle", "Beside.h", false, true},       // its own folder
        {"base", "middle/Middle.h", false, false}, // an arrow back up
        {"middle", "top/Top.h", false, false},     // not listed
        {"middle", "Thing/X.h", false, false},     // a backticked word that is no module grants nothing
        {"top", "base/Base.h", false, false},      // what a used module uses is not granted
        {"top", "app/Record.h", false, true},      // a single header granted by name
        {"top", "app/Other.h", false, false},      // but no other of that module
        {"base", "base/Helper.h", false, true},    // granted to everyone
        {"tool", "base/Helper.h", false, true},    //
        {"middle", "nowhere/X.h", false, false},   // no such module
        {"app", "top/Top.h", false, true},         // everything of its table
        {"app", "tool/Tool.h", false, false},      // but not of the tables below
        {"tool", "app/Main.h", false, true},       // everything of the tables above too
        {"lost", "base/Base.h", false, false},     // a folder without a row
        {"middle", "SDL.h", true, false},          // SDL outside its modules
        {"top", "SDL.h", true, true},              //
        {"middle", "vector", true, true},          // the standard library anywhere
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkInclude(rules, c.module, {c.include, c.angled}).empty(), c.allowed)
            << c.module << " including " << c.include;
}

TEST(DependencyRules, TheTablesCoverEveryFolderAndRunDownward) {
    const Rules rules = projectRules();
    for (const char* top : {"src", "tools"})
        for (const auto& entry : fs::directory_iterator(kRoot / top))
            if (entry.is_directory()) {
                EXPECT_EQ(rules.modules.count(entry.path().filename().string()), 1u)
                    << top << "/" << entry.path().filename().string() << " has no row";
            }
    // No arrow runs back up: a module uses only whole modules listed above it.
    for (const auto& [name, rule] : rules.modules)
        for (const std::string& used : rule.modules)
            if (used != name) {
                EXPECT_LT(rules.modules.at(used).order, rule.order) << name << " uses " << used;
            }
    EXPECT_TRUE(rules.everyoneHeaders.count("archive/FileRead.h") == 1 &&
                rules.everyoneHeaders.count("archive/FileWrite.h") == 1);
    EXPECT_EQ(rules.sdlModules.count("display"), 1u);
    EXPECT_EQ(rules.sdlModules.count("world"), 0u);
}

TEST(DependencyRules, EveryIncludeIsAllowed) {
    const Rules rules = projectRules();
    ASSERT_FALSE(rules.modules.empty());
    const std::vector<std::string> faults = violationsUnder(rules, kRoot);
    EXPECT_TRUE(faults.empty()) << join(faults);
}

TEST(DependencyRules, EveryModuleLibraryLinksOnlyWhatItMayUse) {
    const Rules rules = projectRules();
    const std::optional<std::string> cmake = romp::readTextFile(kRoot / "src" / "CMakeLists.txt", 1u << 20);
    ASSERT_TRUE(cmake.has_value());
    static const std::regex moduleLine(R"(\bromp_module\(\s*([a-z-]+)([^)]*)\))");
    static const std::regex library(R"(\bromp_([a-z-]+)\b)");
    std::set<std::string> declared;
    for (auto it = std::sregex_iterator(cmake->begin(), cmake->end(), moduleLine); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        if (name == "module") continue; // the function's own definition
        declared.insert(name);
        ASSERT_EQ(rules.modules.count(name), 1u) << "library of " << name << " has no row";
        const std::string links = (*it)[2].str();
        for (auto l = std::sregex_iterator(links.begin(), links.end(), library); l != std::sregex_iterator(); ++l)
            EXPECT_TRUE(mayLink(rules, name, (*l)[1].str())) << "romp_" << name << " links romp_" << (*l)[1].str();
    }
    for (const auto& entry : fs::directory_iterator(kRoot / "src"))
        if (entry.is_directory()) {
            EXPECT_EQ(declared.count(entry.path().filename().string()), 1u)
                << "src/" << entry.path().filename().string() << " has no library";
        }
}

TEST(DependencyRules, LinksAddedToAModuleLibraryAreHeldToTheTableToo) {
    const Rules rules = projectRules();
    static const std::regex linkLine(R"(\btarget_link_libraries\(\s*romp_([a-z-]+)\b([^)]*)\))");
    static const std::regex library(R"(\bromp_([a-z-]+)\b)");
    int checked = 0;
    for (const char* file : {"src/CMakeLists.txt", "tools/CMakeLists.txt"}) {
        const std::optional<std::string> cmake = romp::readTextFile(kRoot / file, 1u << 20);
        ASSERT_TRUE(cmake.has_value()) << file;
        for (auto it = std::sregex_iterator(cmake->begin(), cmake->end(), linkLine); it != std::sregex_iterator();
             ++it) {
            const std::string name = (*it)[1].str();
            if (rules.modules.count(name) == 0) continue; // romp_core, the whole program
            ++checked;
            const std::string links = (*it)[2].str();
            for (auto l = std::sregex_iterator(links.begin(), links.end(), library); l != std::sregex_iterator(); ++l) {
                const std::string target = (*l)[1].str();
                if (rules.modules.count(target) != 0) {
                    EXPECT_TRUE(mayLink(rules, name, target)) << file << ": romp_" << name << " links romp_" << target;
                }
            }
        }
    }
    EXPECT_GT(checked, 0) << "the authoring library's links at least";
}

} // namespace
