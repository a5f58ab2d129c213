/*
 * Declares, as pure virtual calls, how to look up, reorder, add and remove a container's children
 * by pointer or by index.
 */
#pragma once
// The child-list interface of a container; FindInterface("IContainer") answers it.

#include <cstdint>

namespace SkinUI {

class CControlUI;

class IContainerUI {
public:
    virtual CControlUI* GetChildAt(int index) const = 0;
    virtual int IndexOfChild(CControlUI* control) const = 0;
    virtual bool SetChildIndex(CControlUI* control, int index) = 0;
    virtual int GetChildCount() const = 0;
    virtual bool Add(CControlUI* control) = 0;
    virtual bool AddAt(CControlUI* control, int index) = 0;
    virtual bool Remove(CControlUI* control) = 0;
    virtual bool RemoveAt(int index) = 0;
    virtual void RemoveAll() = 0;

protected:
    // Protected and not virtual, so outside code cannot delete a container through this interface.
    ~IContainerUI() = default;
};

} // namespace SkinUI
