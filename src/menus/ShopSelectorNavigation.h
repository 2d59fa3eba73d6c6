#pragma once
// The shop's paging: one ship page at a time, by page keys, arrow buttons and swipes.
#include "menus/PageNavigation.h"

namespace game {

class ShopSelectorNavigation : public PageNavigation {
  public:
    QUORVANE_COMPONENT(ShopSelectorNavigation)

    void fields(platform::FieldVisitor& f) override { pagingFields(f); }
    void operations(platform::OperationVisitor& ops) override { pagingOperations(ops); }
};

}  // namespace game
