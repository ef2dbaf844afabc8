// Images written as files: PNG or PGM through Qt's image writers, into an
// output file that never shows half-written under its name.
#ifndef ZENDRY_CUTTOOL_IMAGE_FILE_H
#define ZENDRY_CUTTOOL_IMAGE_FILE_H

#include <QImage>
#include <string>

namespace cuttool {

// Writes image to out ("png" or "pgm"); false with *error, in the
// programs' words and the reason, and out as it was.
bool WriteImage(const QImage& image, const std::string& out, const char* format,
                std::string* error);

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_IMAGE_FILE_H
