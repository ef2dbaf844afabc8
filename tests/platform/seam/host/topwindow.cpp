// A host file that reaches past the seam: the check names lines 5 and 7.
#include <QWidget>

#include "../driver.h"
#include "../user/window.h"
#include "widgets.h"
#include <gdi/surface.h>
