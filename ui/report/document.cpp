/*
 * Answers text queries on a laid-out page by walking its items in placed order and passing over
 * lines and pictures.
 */
#include "document.h"

namespace ui::report {

QStringList Page::texts() const {
    QStringList out;
    for (const Placed& p : items)
        if (p.kind == Placed::Kind::Text) out << p.text;
    return out;
}

// The pointer leads into `items`, so adding or removing items there can leave it dangling.
const Placed* Page::find(const QString& text) const {
    for (const Placed& p : items)
        if (p.kind == Placed::Kind::Text && p.text == text) return &p;
    return nullptr;
}

std::vector<const Placed*> Page::findAll(const QString& part) const {
    std::vector<const Placed*> out;
    for (const Placed& p : items)
        if (p.kind == Placed::Kind::Text && p.text.contains(part)) out.push_back(&p);
    return out;
}

} // namespace ui::report
