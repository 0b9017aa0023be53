#include "model/Actions.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace model {

namespace {

struct KindInfo {
    const char* name;
    int weight;
    bool maySave; // may write the list's file, so that a full disk matters
};

// The weights lean on editing, the everyday use; the files and the screen come often enough
// that every few dozen actions save, open, convert or send.
constexpr KindInfo kKinds[] = {
    {"ClickRow", 8, false},     {"ListKey", 4, false},     {"New", 7, false},
    {"Cut", 3, false},          {"Copy", 3, false},        {"PasteProgram", 4, false},
    {"MoveUp", 3, false},       {"MoveDown", 3, false},    {"PowerOn", 2, false},
    {"TypeKeys", 10, false},    {"TypeIme", 5, false},     {"FillEdge", 1, false},
    {"PasteText", 2, false},    {"Erase", 4, false},       {"Caret", 6, false},
    {"Colour", 5, false},       {"DateFlag", 2, false},    {"ComboKey", 6, false},
    {"Tick", 5, false},         {"RunToEnd", 2, false},    {"FileNew", 2, true},
    {"FileOpen", 3, true},      {"Save", 3, true},         {"SaveAs", 3, true},
    {"SendAll", 2, false},      {"SendFromHere", 2, false}, {"ResetScreen", 1, false},
    {"InsertPlay", 1, false},   {"LivePlay", 1, false},    {"Convert", 3, true},
    {"ScreenSettings", 1, false},
    {"Replug", 2, false},       {"Restart", 1, false},
};
static_assert(sizeof kKinds / sizeof kKinds[0] == static_cast<std::size_t>(ActionKind::Count));

} // namespace

const char* Name(ActionKind kind) {
    return kKinds[static_cast<int>(kind)].name;
}

std::vector<Action> DrawActions(std::uint32_t seed, int count) {
    std::mt19937 rng(seed);
    int total = 0;
    for (const KindInfo& k : kKinds)
        total += k.weight;
    std::vector<Action> actions;
    for (int i = 0; i < count; ++i) {
        int pick = static_cast<int>(rng() % static_cast<unsigned>(total));
        int kind = 0;
        while (pick >= kKinds[kind].weight)
            pick -= kKinds[kind++].weight;
        Action a{static_cast<ActionKind>(kind), static_cast<std::uint32_t>(rng()),
                 static_cast<std::uint32_t>(rng()), static_cast<std::uint32_t>(rng()), 0};
        // One save in six meets a full disk, which holds between nothing and a few records.
        if (kKinds[kind].maySave && rng() % 6 == 0)
            a.fullDisk = 1 + rng() % 4200;
        actions.push_back(a);
    }
    return actions;
}

std::string Format(const Action& a) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %u %u %u %u", Name(a.kind), a.a, a.b, a.seed,
                  a.fullDisk);
    return line;
}

bool Parse(const std::string& text, Action& a) {
    std::istringstream in(text);
    std::string name;
    if (!(in >> name >> a.a >> a.b >> a.seed >> a.fullDisk))
        return false;
    for (int k = 0; k < static_cast<int>(ActionKind::Count); ++k)
        if (name == kKinds[k].name) {
            a.kind = static_cast<ActionKind>(k);
            return true;
        }
    return false;
}

} // namespace model
