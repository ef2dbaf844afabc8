// A host file that reaches past its folders: the check names lines 5, 6
// and 8.
#include <QWidget>

#include "../driver.h"
#include "../user/window.h"
#include "widgets.h"
#include <gdi/surface.h>
