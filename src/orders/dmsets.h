#pragma once
// The datasets of the order data module, declared group by group as tables.
#include "orders/TDMTelemarketing.h"

#include <vector>

namespace dm {

// One display format for some fields; fields a set does not have are skipped.
struct Format {
    std::vector<const char *> fields;
    const char *format;
};
using Formats = std::vector<Format>;

using SetStep = void (*)(TDMTelemarketing &dm, DataSet &ds);

// One dataset of the module: the member that holds it (its object name too),
// its statement in orders/sql, the display formats set each time it opens, a
// step that runs after them on each open, and a step that wires it up once.
struct SetSpec {
    DataSet *TDMTelemarketing::*member;
    const char *name;
    const char *statement;
    Formats formats = {};
    SetStep opened = nullptr;
    SetStep configure = nullptr;
};

// The member and its name.
#define DM_SET(member) &TDMTelemarketing::member, #member

// The groups of the module's header.
const std::vector<SetSpec> &orderSets();
const std::vector<SetSpec> &headerLists();
const std::vector<SetSpec> &clientSets();
const std::vector<SetSpec> &catalogueSets();
const std::vector<SetSpec> &chartSets();

// Creates the sets of a group as children of the module.
void createSets(TDMTelemarketing &dm, const std::vector<SetSpec> &group);

// A statement of orders/sql.
QString sql(const char *name);
void applyFormats(DataSet &ds, const Formats &formats);

} // namespace dm
