/*
 * Raises EAbort with a fixed text, so control never returns.
 */
#include "SysUtils.h"

void Abort() { throw EAbort("Operation aborted"); }
