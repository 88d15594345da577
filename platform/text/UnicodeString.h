#pragma once
// The text type of every program: UTF-16, reference counted, as the programs expect.
#include <QString>

using UnicodeString = QString;
