#pragma once

namespace SkinUI {

// A handler bound to an object: a function that takes the object and an untyped parameter and
// answers true to let the notification go on, false to stop it.
class CDelegateBase {
public:
    using Handler = bool (*)(void* object, void* parameter);

    CDelegateBase(void* object, Handler handler) : m_object(object), m_handler(handler) {}
    virtual ~CDelegateBase() = default;
    virtual CDelegateBase* Copy() const = 0;
    virtual bool Invoke(void* parameter) = 0;

    // Same object and same function.
    bool Equals(const CDelegateBase& other) const { return m_object == other.m_object && m_handler == other.m_handler; }

protected:
    void* m_object;
    Handler m_handler;
};

// The delegate for handlers written for one class: `bool Handler(T* object, void* parameter)`.
template <class T>
class CDelegate : public CDelegateBase {
public:
    using TypedHandler = bool (*)(T* object, void* parameter);

    // Through void (*)(), the generic function pointer, so that compilers accept the cast.
    CDelegate(T* object, TypedHandler handler)
        : CDelegateBase(object, reinterpret_cast<Handler>(reinterpret_cast<void (*)()>(handler)))
    {
    }
    CDelegateBase* Copy() const override { return new CDelegate(*this); }
    bool Invoke(void* parameter) override
    {
        // The function was stored as the untyped handler; it is called through its own type.
        return reinterpret_cast<TypedHandler>(reinterpret_cast<void (*)()>(m_handler))(static_cast<T*>(m_object),
                                                                                      parameter);
    }
};

template <class T>
CDelegate<T> MakeDelegate(T* object, bool (*handler)(T*, void*))
{
    return CDelegate<T>(object, handler);
}

} // namespace SkinUI
