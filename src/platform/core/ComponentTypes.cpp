/*
 * Looks up component types and the lists of names allowed in text fields. A field is tied to a
 * list by the list's title, and the list itself is found only when asked for, so fields and names
 * may be registered in either order. Lookups are linear and compare exact text.
 */
#include "platform/core/ComponentTypes.h"

namespace platform {

// The pointer leads into a vector, so a later add() may invalidate it.
const ComponentTypes::Entry* ComponentTypes::find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

bool ComponentTypes::NameList::contains(std::string_view name) const {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

std::string ComponentTypes::NameList::joined() const {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

void ComponentTypes::addNames(std::string_view what, std::span<const std::string_view> names) {
    NameList* list = nullptr;
    for (NameList& l : nameLists_)
        if (l.what == what) list = &l;
    // Growing the vector may move the lists, so pointers from names() must not be kept across this
    // call.
    if (!list) list = &nameLists_.emplace_back(NameList{std::string(what), {}});
    for (std::string_view name : names)
        if (!list->contains(name)) list->names.emplace_back(name);
}

const ComponentTypes::NameList* ComponentTypes::names(std::string_view what) const {
    for (const NameList& l : nameLists_)
        if (l.what == what) return &l;
    return nullptr;
}

const ComponentTypes::NameList* ComponentTypes::namesOfField(std::type_index owner,
                                                             std::string_view field) const {
    for (const NameField& f : nameFields_)
        if (f.owner == owner && f.field == field) return names(f.what);
    return nullptr;
}

ComponentTypes& ComponentTypes::global() {
    static ComponentTypes types;
    return types;
}

}  // namespace platform
