#pragma once

#include "GBCloudPrintObject.h"

// A list resource: its element holds one element per item, named by elementName. The base class
// holds strings (elementType 0); GBCloudPrintCompositeOf holds resources (elementType 1). An
// empty list stands for none.
class GBCloudPrintCompositeObject : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintCompositeObject)

    virtual QString elementName() const { return QStringLiteral("element"); }
    // 0: the items are strings; 1: the items are resources.
    virtual int elementType() const { return 0; }

    QStringList stringElements() const { return m_strings; }
    void setStringElements(const QStringList &elements) { m_strings = elements; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        visitor.strings(elementName(), m_strings);
    }

private:
    QStringList m_strings;
};

// A list of resources of class T; the list is their parent.
template <class T> class GBCloudPrintCompositeOf : public GBCloudPrintCompositeObject
{
public:
    int elementType() const override { return 1; }

    QList<std::shared_ptr<T>> elements() const { return m_elements.get(); }
    void setElements(const QList<std::shared_ptr<T>> &elements) { m_elements.set(elements); }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        visitor.objects(elementName(), m_elements);
    }

private:
    GBCloudPrintChildList<T> m_elements { this };
};
