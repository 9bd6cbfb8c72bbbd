#pragma once

// A field of the SDK's model objects with its getter and setter; leaves the class in its private
// section.
#define OV_PROPERTY(Type, getter, setter)                                                                              \
public:                                                                                                                \
    const Type &getter() const                                                                                         \
    {                                                                                                                  \
        return m_##getter;                                                                                             \
    }                                                                                                                  \
    void setter(const Type &value)                                                                                     \
    {                                                                                                                  \
        m_##getter = value;                                                                                            \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type m_##getter {};
