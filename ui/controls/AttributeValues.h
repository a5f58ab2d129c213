#pragma once
// What control attributes add to the value formats of ui/core/ValueFormats.h: the test between the
// one-number and the list forms, and the walk over a list of name="value" pairs.

#include "ui/core/ValueFormats.h"

namespace SkinUI {

// Whether the value holds a ",": decides between the one-number and the list forms of
// `bordersize` and `float`.
bool HasComma(const char* value);

// Walks a list of name="value" pairs separated by one space and hands each pair to `apply`, in
// order. The walk ends at the first malformed part (a name without "=", a value not opened by a
// double quote directly after the "=" or never closed) and after a pair not followed by exactly
// one space and more text; the pairs before it are applied. Names and values are collected in
// whole double-byte characters.
using AttributePairProc = void (*)(void* context, const char* name, const char* value);
void ForEachAttributePair(const char* list, AttributePairProc apply, void* context);

} // namespace SkinUI
