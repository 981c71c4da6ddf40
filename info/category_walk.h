// Index routing of a category frame: one item, or for index 0 the whole record, every item from 1
// to the last in turn, each placed at the running total. An item that answers 0 takes no room
// and the items after it move up. An index past the last answers 0.
#pragma once

#include <windows.h>

template <class Item>
UINT WalkCategory(UINT lastIndex, UINT index, LPVOID output, Item&& item)
{
    if (index != 0)
        return index <= lastIndex ? item(index, output) : 0;
    UINT total = 0;
    for (UINT i = 1; i <= lastIndex; ++i)
        total += item(i, output != nullptr ? static_cast<BYTE*>(output) + total : nullptr);
    return total;
}
