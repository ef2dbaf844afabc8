// Menu command ids, dialog ids and menu positions of both programs. A
// command that both programs have carries the same id in both; the resource
// tables and the code use these names.
#ifndef ZENDRY_CORE_CMDIDS_H
#define ZENDRY_CORE_CMDIDS_H

// Menu commands. convMode and colorSetting hold these ids themselves.
#define IDM_OPEN 1000        // Open... (cut)
#define IDM_CONVERT 1000     // Convert... (tiff)
#define IDM_NEW 1005         // New (cut)
#define IDM_SAVE 1010        // Save (cut)
#define IDM_WRITE 1010       // the write dialog of Convert (tiff; not a menu item)
#define IDM_SAVEAS 1020      // Save As... (cut)
#define IDM_PASTE 1030       // Paste (cut)
#define IDM_COPY 1040        // Copy (cut)
#define IDM_MODEA 1050       // Mode A
#define IDM_MODEB 1060       // Mode B
#define IDM_MODEC 1070       // Mode C
#define IDM_COLOR 1100       // Color (cut)
#define IDM_MONOCHROME 1110  // Monochrome (cut)

// The items the programs append to the system menu.
#define IDM_ABOUT 200
#define IDM_SEPARATOR 999

// The About box template.
#define IDD_ABOUT 500

#endif  // ZENDRY_CORE_CMDIDS_H
