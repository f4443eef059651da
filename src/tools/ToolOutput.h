#pragma once

#include <QString>
#include <cstdio>

// What qitang-admin writes: UTF-8 text on its standard output or error.
void print(FILE* stream, const QString& text);
