/*
 * Binds a QDomDocument to scene objects. TXMLscenesType lists the root's "scene" children once at
 * construction, and Clear, Delete and Insert change the DOM and that list together, so indexes
 * stay aligned. Changes made to the DOM outside the binding are not seen in the list.
 * TXMLsceneType reads and rewrites one scene's child elements by name. Loadscenes and Newscenes
 * both finish in Getscenes, which accepts only a root named "scenes".
 */
#include "scenes/SceneBinding.h"

#include <QFile>

namespace episodra {

namespace {
const QString kScene = QStringLiteral("scene");
}

UnicodeString TXMLsceneType::child(const char16_t *name) const {
    return node_.firstChildElement(QString::fromUtf16(name)).text();
}

void TXMLsceneType::setChild(const char16_t *name, const UnicodeString &value) {
    const QString tag = QString::fromUtf16(name);
    QDomElement element = node_.firstChildElement(tag);
    // A missing element is created at the end of the scene. All old content is removed, and an
    // empty value leaves an empty element rather than none.
    if (element.isNull()) element = node_.appendChild(node_.ownerDocument().createElement(tag)).toElement();
    while (element.hasChildNodes()) element.removeChild(element.firstChild());
    if (!value.isEmpty()) element.appendChild(node_.ownerDocument().createTextNode(value));
}

TXMLscenesType::TXMLscenesType(QDomDocument document, QDomElement root)
    : document_(std::move(document)), root_(std::move(root)) {
    for (QDomElement e = root_.firstChildElement(kScene); !e.isNull(); e = e.nextSiblingElement(kScene))
        items_.append(e);
}

void TXMLscenesType::Clear() {
    for (QDomElement &e : items_) root_.removeChild(e);
    items_.clear();
}

void TXMLscenesType::Delete(int index) {
    // Out-of-range indexes are ignored here; Get_scene returns an empty pointer for them.
    if (index < 0 || index >= items_.size()) return;
    root_.removeChild(items_[index]);
    items_.removeAt(index);
}

IXMLsceneTypePtr TXMLscenesType::Get_scene(int index) const {
    if (index < 0 || index >= items_.size()) return {};
    return std::make_shared<TXMLsceneType>(items_[index]);
}

IXMLsceneTypePtr TXMLscenesType::Add() { return Insert(static_cast<int>(items_.size())); }

IXMLsceneTypePtr TXMLscenesType::Insert(int index) {
    // Count itself is a valid index and appends. With 3 scenes, Insert(3) adds a fourth and
    // Insert(4) returns empty.
    if (index < 0 || index > items_.size()) return {};
    QDomElement e = root_.ownerDocument().createElement(kScene);
    if (index == items_.size())
        root_.appendChild(e);
    else
        root_.insertBefore(e, items_[index]);
    items_.insert(index, e);
    return std::make_shared<TXMLsceneType>(e);
}

IXMLscenesTypePtr Getscenes(const QDomDocument &document) {
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName() != QStringLiteral("scenes")) return {};
    return std::make_shared<TXMLscenesType>(document, root);
}

IXMLscenesTypePtr Loadscenes(const UnicodeString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QDomDocument document;
    // Unreadable XML gives an empty pointer, the same as a missing file.
    if (!document.setContent(file.readAll())) return {};
    return Getscenes(document);
}

IXMLscenesTypePtr Newscenes() {
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\"")));
    document.appendChild(document.createElement(QStringLiteral("scenes")));
    return Getscenes(document);
}

}  // namespace episodra
