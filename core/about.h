// The maker's lines of both programs' About boxes.
#ifndef ZENDRY_CORE_ABOUT_H
#define ZENDRY_CORE_ABOUT_H

#define ABOUT_NOTICE "Copyright 1988"     // the notice line
#define ABOUT_MAKER "Tessaline Software"  // the maker's name line

#endif  // ZENDRY_CORE_ABOUT_H
