#pragma once
// The keys that move the keyboard focus among the items of a window the program draws
// itself (the category menu, the Tools list): a pure rule, apart from the windows.
namespace ui {

enum class ItemKey { Up, Down, Home, End, Next, Previous, Other };  // Next, Previous: Tab, Shift+Tab

// The item that has the focus after the key, or -1 when the key does not move it (the first
// or last item reached, or another key). count: the number of items.
int MoveItemFocus(int current, int count, ItemKey key);

}  // namespace ui
