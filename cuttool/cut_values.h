// The grey values a CUT file's pixels take, found without decoding its rows:
// each record's packets read as the codec reads them, a run giving its one
// value and a literal its bytes, so that the smallest grey depth that holds
// them all is known before the first row of an image is written.
#ifndef ZENDRY_CUTTOOL_CUT_VALUES_H
#define ZENDRY_CUTTOOL_CUT_VALUES_H

#include <string>

namespace cuttool {

// The smallest PNG grey depth (1, 2, 4 or 8 bits) that holds exactly every
// value the first `width` pixels of each row of the CUT file take (a row
// that decodes shorter is filled with 0, which every depth holds). 8 when
// the file cannot be read twice (standard input, a pipe, anything but a
// regular file) or cannot be read whole: its own decoding then says why.
int CutGreyDepth(const std::string& name, int width);

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_CUT_VALUES_H
