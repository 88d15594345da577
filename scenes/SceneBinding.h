#pragma once
// Typed access to a scene document: the root element "scenes" as a collection of its "scene"
// children, and each scene's twelve child elements as texts.
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <memory>

#include "platform/text/UnicodeString.h"

namespace episodra {

class IXMLsceneType {
public:
    virtual ~IXMLsceneType() = default;
    virtual UnicodeString Get_position() const = 0;
    virtual UnicodeString Get_length() const = 0;
    virtual UnicodeString Get_type() const = 0;
    virtual UnicodeString Get_subtype() const = 0;
    virtual UnicodeString Get_lasttype() const = 0;
    virtual UnicodeString Get_title() const = 0;
    virtual UnicodeString Get_persons() const = 0;
    virtual UnicodeString Get_place() const = 0;
    virtual UnicodeString Get_time() const = 0;
    virtual UnicodeString Get_commemt() const = 0;
    virtual UnicodeString Get_latitude() const = 0;
    virtual UnicodeString Get_longitude() const = 0;
    virtual void Set_position(UnicodeString value) = 0;
    virtual void Set_length(UnicodeString value) = 0;
    virtual void Set_type(UnicodeString value) = 0;
    virtual void Set_subtype(UnicodeString value) = 0;
    virtual void Set_lasttype(UnicodeString value) = 0;
    virtual void Set_title(UnicodeString value) = 0;
    virtual void Set_persons(UnicodeString value) = 0;
    virtual void Set_place(UnicodeString value) = 0;
    virtual void Set_time(UnicodeString value) = 0;
    virtual void Set_commemt(UnicodeString value) = 0;
    virtual void Set_latitude(UnicodeString value) = 0;
    virtual void Set_longitude(UnicodeString value) = 0;
};
using IXMLsceneTypePtr = std::shared_ptr<IXMLsceneType>;

class IXMLscenesType {
public:
    virtual ~IXMLscenesType() = default;
    // The node collection: the "scene" children of the root, in document order.
    virtual int Count() const = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual IXMLsceneTypePtr Get_scene(int index) const = 0;
    virtual IXMLsceneTypePtr Add() = 0;
    virtual IXMLsceneTypePtr Insert(int index) = 0;
};
using IXMLscenesTypePtr = std::shared_ptr<IXMLscenesType>;

// One "scene" element; a getter gives the text of the first child element of its name wherever
// it stands ("" when there is none), a setter replaces that element's content.
class TXMLsceneType : public IXMLsceneType {
public:
    explicit TXMLsceneType(QDomElement node) : node_(std::move(node)) {}

    UnicodeString Get_position() const override { return child(u"position"); }
    UnicodeString Get_length() const override { return child(u"length"); }
    UnicodeString Get_type() const override { return child(u"type"); }
    UnicodeString Get_subtype() const override { return child(u"subtype"); }
    UnicodeString Get_lasttype() const override { return child(u"lasttype"); }
    UnicodeString Get_title() const override { return child(u"title"); }
    UnicodeString Get_persons() const override { return child(u"persons"); }
    UnicodeString Get_place() const override { return child(u"place"); }
    UnicodeString Get_time() const override { return child(u"time"); }
    UnicodeString Get_commemt() const override { return child(u"commemt"); }
    UnicodeString Get_latitude() const override { return child(u"latitude"); }
    UnicodeString Get_longitude() const override { return child(u"longitude"); }
    void Set_position(UnicodeString v) override { setChild(u"position", v); }
    void Set_length(UnicodeString v) override { setChild(u"length", v); }
    void Set_type(UnicodeString v) override { setChild(u"type", v); }
    void Set_subtype(UnicodeString v) override { setChild(u"subtype", v); }
    void Set_lasttype(UnicodeString v) override { setChild(u"lasttype", v); }
    void Set_title(UnicodeString v) override { setChild(u"title", v); }
    void Set_persons(UnicodeString v) override { setChild(u"persons", v); }
    void Set_place(UnicodeString v) override { setChild(u"place", v); }
    void Set_time(UnicodeString v) override { setChild(u"time", v); }
    void Set_commemt(UnicodeString v) override { setChild(u"commemt", v); }
    void Set_latitude(UnicodeString v) override { setChild(u"latitude", v); }
    void Set_longitude(UnicodeString v) override { setChild(u"longitude", v); }

private:
    UnicodeString child(const char16_t *name) const;
    void setChild(const char16_t *name, const UnicodeString &value);
    QDomElement node_;
};

// The root element "scenes".
class TXMLscenesType : public IXMLscenesType {
public:
    // Holds the document too, so that the binding stays valid when the caller drops it.
    TXMLscenesType(QDomDocument document, QDomElement root);

    int Count() const override { return static_cast<int>(items_.size()); }
    void Clear() override;
    void Delete(int index) override;
    IXMLsceneTypePtr Get_scene(int index) const override;
    IXMLsceneTypePtr Add() override;
    IXMLsceneTypePtr Insert(int index) override;

private:
    QDomDocument document_;
    QDomElement root_;
    QList<QDomElement> items_;  // the "scene" children, listed once so that reading is linear
};

// The document's root bound as "scenes"; empty when the root is another element.
IXMLscenesTypePtr Getscenes(const QDomDocument &document);
// A file loaded and bound the same way; empty when it cannot be read or parsed or has
// another root.
IXMLscenesTypePtr Loadscenes(const UnicodeString &fileName);
// A new document with an empty root "scenes".
IXMLscenesTypePtr Newscenes();

}  // namespace episodra
