/*
 * Enforces the layer order of src/ on two inputs: the include lines of one source file, and a
 * tab-separated link graph of the build's libraries. Both map a path or library folder to the
 * first kLayers entry it equals or lies under, then to that entry's rank. use() then decides
 * whether one folder may depend on another: a lower rank is allowed, a higher one is Above, and
 * another folder of the same rank is Beside. check() works on one file's text with an existence
 * test the caller supplies. read_link_graph() parses the graph that check_links() walks, following
 * links transitively to find any route to Qt Widgets.
 */
#include "source_layers.h"

#include <algorithm>
#include <map>
#include <set>
#include <regex>
#include <sstream>

namespace source_layers {

namespace {

// A folder below src/ and its rank. A folder may use any folder of lower rank, but no folder of
// equal or higher rank except itself.
struct Layer {
    const char *folder;
    int rank;
};

// Inside the services the settings store needs only the utilities, the dialogs need the settings
// and translations, and the event log keeps its modes in the settings and has a viewer window.
// The file of recorded runs needs none of them.
const Layer kLayers[] = {
    {"services/utils", 0}, {"services/settings", 1}, {"services/recording", 1}, {"services/dialogs", 2}, {"services/log", 3},
    {"transmitter", 4},    {"session", 5},           {"views", 6},           {"app", 7},
    {"cli", 7},
};

// The link name that marks a library as using Qt Widgets, matched exactly against each entry of a
// link list.
const char *const kWidgets = "Qt6::Widgets";

// Allowed covers the same folder and any lower rank. Above is a higher rank. Beside is a different
// folder of the same rank, such as app and cli, or services/settings and services/recording.
enum class Use { Allowed, Above, Beside };

// Whether a file or library of ranked folder `from` may use one of ranked folder `to`.
Use use(const std::string &from, const std::string &to)
{
    // The same folder is tested first, so a folder never counts as Beside itself.
    if (from == to)
        return Use::Allowed;
    const int own = rank(from);
    const int theirs = rank(to);
    if (theirs > own)
        return Use::Above;
    return theirs == own ? Use::Beside : Use::Allowed;
}

// Names the build writes beside a source file rather than under src/: a bare name with no slash
// that starts with ui_ or ends in .moc, e.g. ui_chart_panel.h or main_startup.moc. A name with a
// folder, such as views/ui_x.h, is not generated.
bool generated(const std::string &name)
{
    if (name.find('/') != std::string::npos)
        return false;
    return name.rfind("ui_", 0) == 0 || (name.size() > 4 && name.compare(name.size() - 4, 4, ".moc") == 0);
}

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    std::string part;
    // getline drops a trailing empty field, so "a\tb\t" gives two parts, and an empty text gives
    // none.
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

} // namespace

std::string folder(const std::string &path)
{
    // The first matching entry wins. The added slash keeps a path such as application/x.h from
    // matching app.
    for (const Layer &layer : kLayers) {
        const std::string name = layer.folder;
        if (path == name || path.rfind(name + "/", 0) == 0)
            return name;
    }
    // An empty result means the path lies outside every layer, and callers treat it that way.
    return {};
}

int rank(const std::string &path)
{
    const std::string name = folder(path);
    for (const Layer &layer : kLayers)
        if (name == layer.folder)
            return layer.rank;
    // -1 for a path outside the layers.
    return -1;
}

std::vector<Include> includes(const std::string &text)
{
    // Matches only a # at the start of a line, after spaces or tabs, so commented-out includes and
    // ones inside string literals are skipped. Group 1 holds a quoted name and group 2 an angle
    // name; multiline makes ^ match after each newline.
    static const std::regex include(R"re(^[ \t]*#[ \t]*include[ \t]*(?:"([^"\n]+)"|<([^>\n]+)>))re",
                                    std::regex::multiline);
    std::vector<Include> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), include); it != std::sregex_iterator(); ++it) {
        // Exactly one of the two groups matched, and the angle flag picks the one that holds the
        // name.
        const bool angle = (*it)[2].matched;
        found.push_back({(*it)[angle ? 2 : 1].str(), angle});
    }
    return found;
}

std::vector<Violation> check(const std::string &file, const std::string &text,
                             const std::function<bool(const std::string &)> &exists)
{
    const std::string own = folder(file);
    // A file outside the layers yields one violation with an empty include, and its includes are
    // not examined.
    if (own.empty())
        return {{"", "a file outside the layers"}};
    std::vector<Violation> violations;
    for (const Include &include : includes(text)) {
        const std::string &name = include.name;
        // An angle include is skipped unless it names a file under src/, so <vector> passes but
        // <transmitter/OrvelDevice.h> is checked like a quoted one. A quoted include is skipped
        // only when it is generated.
        if (include.angle ? !exists(name) : generated(name))
            continue; // a system or library header, or one the build makes beside the file
        const std::string theirs = folder(name);
        // A quoted name must be a real path from src/. A top-level file, a path starting with ..
        // or a missing file fails here, before any rank is compared.
        if (theirs.empty() || !exists(name)) {
            violations.push_back({name, "not a path from src/"});
            continue;
        }
        switch (use(own, theirs)) {
        case Use::Allowed: break;
        case Use::Above: violations.push_back({name, "from a layer above"}); break;
        case Use::Beside: violations.push_back({name, "from the other program"}); break;
        }
    }
    return violations;
}

std::vector<Library> read_link_graph(const std::string &text)
{
    std::vector<Library> graph;
    // Each non-empty line holds, separated by tabs, the name, a second field, the folder and a
    // comma-separated link list. Missing trailing fields become empty, and empty links are
    // dropped.
    for (const std::string &line : split(text, '\n')) {
        if (line.empty())
            continue;
        const std::vector<std::string> fields = split(line, '\t');
        // at(0) cannot throw: empty lines were skipped, and a non-empty line always splits into at
        // least one field.
        Library library{fields.at(0), fields.size() > 1 ? fields[1] : "", fields.size() > 2 ? fields[2] : "", {}};
        if (fields.size() > 3)
            for (const std::string &link : split(fields[3], ','))
                if (!link.empty())
                    library.links.push_back(link);
        graph.push_back(library);
    }
    return graph;
}

std::vector<LinkViolation> check_links(const std::vector<Library> &graph)
{
    // folders maps each library name to its layer folder, empty when outside the layers. by_name
    // maps it to its graph entry; the pointers stay valid because graph is not modified here.
    std::map<std::string, std::string> folders;
    std::map<std::string, const Library *> by_name;
    for (const Library &library : graph) {
        folders[library.name] = folder(library.folder);
        by_name[library.name] = &library;
    }
    const auto links_widgets_itself = [](const Library &library) {
        return std::find(library.links.begin(), library.links.end(), kWidgets) != library.links.end();
    };
    // The first library on the way to the widgets, or the widgets themselves; empty when none.
    const auto widget_link = [&](const Library &library) {
        // Each direct link is searched depth-first. seen stops cycles, and names unknown to the
        // graph lead nowhere. The direct link is returned, not the library that links the widgets:
        // for zorbit_log -> zorbit_log_viewer -> Qt6::Widgets the result is zorbit_log_viewer.
        for (const std::string &link : library.links) {
            if (link == kWidgets)
                return link;
            std::set<std::string> seen;
            std::vector<std::string> todo{link};
            while (!todo.empty()) {
                const std::string name = todo.back();
                todo.pop_back();
                const auto it = by_name.find(name);
                if (it == by_name.end() || !seen.insert(name).second)
                    continue;
                if (links_widgets_itself(*it->second))
                    return link;
                todo.insert(todo.end(), it->second->links.begin(), it->second->links.end());
            }
        }
        return std::string();
    };
    std::vector<LinkViolation> violations;
    for (const Library &library : graph) {
        const std::string own = folder(library.folder);
        if (own.empty()) {
            violations.push_back({library.name, "", "outside the layers"});
            continue;
        }
        // The widget services (dialogs, the log viewer, saved forms) sit above the session; the
        // device access, the session and every other service never reach the widgets.
        const bool widget_free = own == "transmitter" || own == "session" ||
                                 (own.rfind("services/", 0) == 0 && !links_widgets_itself(library));
        // A service that links the widgets itself is one of the widget services and is held only
        // to the rank rule. Libraries in transmitter and session are always widget-free.
        if (widget_free) {
            if (const std::string link = widget_link(library); !link.empty())
                violations.push_back({library.name, link, "links Qt Widgets"});
        }
        for (const std::string &link : library.links) {
            const auto it = folders.find(link);
            if (it == folders.end()) {
                // A link unknown to the graph is taken as a system or outside library unless it
                // has the project prefix: dl passes, but zorbit_qt_test_main is reported.
                if (link.rfind("zorbit_", 0) == 0)
                    violations.push_back({library.name, link, "not a library of src/"});
                continue;
            }
            if (it->second.empty())
                continue; // told once, as a library outside the layers
            switch (use(own, it->second)) {
            case Use::Allowed: break;
            case Use::Above: violations.push_back({library.name, link, "links a layer above"}); break;
            case Use::Beside: violations.push_back({library.name, link, "links the other program"}); break;
            }
        }
    }
    return violations;
}

} // namespace source_layers
