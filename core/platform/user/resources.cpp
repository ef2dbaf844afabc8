/*
 * Looks up entries in the resource tables of the module behind an instance handle, and copies
 * strings out of them. The Find functions get the module from ModuleOf and scan one of its tables
 * from the start, so the first match wins, and nullptr stands alike for no module, no table and no
 * match. Menus, accelerators, dialogs and icons are matched by name or number, strings by number
 * alone. The pointers returned lead into the module's own tables, so a caller must not free them.
 */
#include <cstring>
#include <strings.h>

#include "platform.h"
#include "resfind.h"

namespace zplatform {

bool ResourceNameMatches(const char* entryName, WORD entryId, LPCSTR lpName) {
    if (lpName == nullptr)
        return false;
    if (IS_INTRESOURCE(lpName)) {
        // A named entry never answers to a number, even when its id is equal: asking for number 5
        // needs an entry with id 5 and a null name.
        return entryName == nullptr &&
               entryId == static_cast<WORD>(reinterpret_cast<uintptr_t>(lpName));
    }
    return entryName != nullptr && strcasecmp(entryName, lpName) == 0;
}

namespace {

template <class T>
const T* FindIn(const T* table, int count, LPCSTR lpName) {
    if (table == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        if (ResourceNameMatches(table[i].name, table[i].id, lpName))
            return &table[i];
    }
    return nullptr;
}

}  // namespace

const StringResource* FindString(HANDLE hInstance, WORD id) {
    const ResourceModule* m = ModuleOf(hInstance);
    if (m == nullptr || m->strings == nullptr)
        return nullptr;
    for (int i = 0; i < m->stringCount; ++i) {
        if (m->strings[i].id == id)
            return &m->strings[i];
    }
    return nullptr;
}

const MenuResource* FindMenu(HANDLE hInstance, LPCSTR lpName) {
    const ResourceModule* m = ModuleOf(hInstance);
    return m ? FindIn(m->menus, m->menuCount, lpName) : nullptr;
}

const AcceleratorResource* FindAccelerators(HANDLE hInstance, LPCSTR lpName) {
    const ResourceModule* m = ModuleOf(hInstance);
    return m ? FindIn(m->accelerators, m->acceleratorCount, lpName) : nullptr;
}

const DialogResource* FindDialog(HANDLE hInstance, LPCSTR lpName) {
    const ResourceModule* m = ModuleOf(hInstance);
    return m ? FindIn(m->dialogs, m->dialogCount, lpName) : nullptr;
}

const IconResource* FindIcon(HANDLE hInstance, LPCSTR lpName) {
    const ResourceModule* m = ModuleOf(hInstance);
    return m ? FindIn(m->icons, m->iconCount, lpName) : nullptr;
}

}  // namespace zplatform

// At most nBufferMax - 1 characters and a zero; the count copied. 0 (and an
// empty buffer when there is room for the zero) for a missing string.
int16_t FAR PASCAL LoadString(HANDLE hInstance, WORD wID, LPSTR lpBuffer, int16_t nBufferMax) {
    if (lpBuffer == nullptr || nBufferMax <= 0)
        return 0;
    const StringResource* s = zplatform::FindString(hInstance, wID);
    if (s == nullptr || s->text == nullptr) {
        lpBuffer[0] = '\0';
        return 0;
    }
    size_t n = std::strlen(s->text);
    // With nBufferMax 5, "Window" is cut to "Wind": four characters, the zero at index 4, and 4
    // returned.
    if (n > static_cast<size_t>(nBufferMax - 1))
        n = static_cast<size_t>(nBufferMax - 1);
    std::memcpy(lpBuffer, s->text, n);
    lpBuffer[n] = '\0';
    return static_cast<int16_t>(n);
}
