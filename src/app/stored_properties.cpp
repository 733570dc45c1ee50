/*
 * Joins form, component and property names into value paths, such as Form1\RadioGroup1_ItemIndex
 * for the third table row.
 */
#include "app/stored_properties.h"

namespace app {

std::wstring StoredValuePath(const StoredProperty& p) {
  return std::wstring(kFormName) + L"\\" + p.component + L"_" + p.property;
}

std::wstring FormValuePath(const wchar_t* name) { return std::wstring(kFormName) + L"\\" + name; }

}  // namespace app
