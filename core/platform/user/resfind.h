// Finding a program's resources by name (without regard to case) or by
// number (MAKEINTRESOURCE).
#ifndef ZENDRY_PLATFORM_USER_RESFIND_H
#define ZENDRY_PLATFORM_USER_RESFIND_H

#include "resources.h"

namespace zplatform {

// True when a resource entry (name, id) is the one `lpName` asks for.
bool ResourceNameMatches(const char* entryName, WORD entryId, LPCSTR lpName);

const StringResource* FindString(HANDLE hInstance, WORD id);
const MenuResource* FindMenu(HANDLE hInstance, LPCSTR lpName);
const AcceleratorResource* FindAccelerators(HANDLE hInstance, LPCSTR lpName);
const DialogResource* FindDialog(HANDLE hInstance, LPCSTR lpName);
const IconResource* FindIcon(HANDLE hInstance, LPCSTR lpName);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_USER_RESFIND_H
