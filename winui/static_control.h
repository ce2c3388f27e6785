// A bound static-text control: the base of the link, and the binding of the
// test label and the credit line.
#pragma once

#include "winui/control.h"

namespace winui {

class Static : public Control {};

}  // namespace winui
