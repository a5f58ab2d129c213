#pragma once
// The builder's class table: which control an element name makes.

namespace SkinUI {

class CControlUI;

struct SkinClassLookup {
    // False when no row of the table names the element; the builder then asks its callback.
    bool known = false;
    // The new control; null for a known name whose class this build does not have (the builder
    // skips such elements as it skips names nobody knows).
    CControlUI* control = nullptr;
};

// Names match without regard to case, except "GifAnim", which must be written exactly so.
SkinClassLookup CreateSkinControl(const char* elementName);

} // namespace SkinUI
