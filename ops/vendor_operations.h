// The vendor operations behind the Orv… and Orvela… exports. They run without the API lock.
#pragma once

#include <windows.h>

class CEventPacket;

UINT _OrvEventEx(UINT command, const void* keyChain, UINT size, LPVOID buffer);
UINT _OrvEvent(CEventPacket* packet);
UINT _OrvEventPacket(LPVOID buffer, UINT size);
BOOL _OrvelaTabletOnOff(UINT systemId, BOOL on);
BOOL _OrvelaDoSpecialContextHandling(UINT value);
BOOL _OrvelaDoSpecialMouseData(UINT flags);
BOOL _OrvelaGetOEMNumber(UINT systemId, DWORD* oemCode);
BOOL _OrvelaVersion(int kind, LPVOID version);
