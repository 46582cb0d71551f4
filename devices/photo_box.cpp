/*
 * Shows a picture and, once bound, keeps it in step with a table field. Table events lead to
 * followRecord(), which decodes the stored bytes into picture_ and repaints; setPicture() goes the
 * other way and encodes the picture into the record. Without a table the box merely holds the
 * picture, and writeAddFormPhoto() fetches it at the save.
 */
#include "devices/photo_box.h"

#include "imaging/picture_loader.h"

#include "dbase/table.h"
#include "ui/table_events.h"

#include <QPainter>

namespace devices {

PhotoBox::PhotoBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DBImage1"));
    setMinimumSize(120, 120);
    setFocusPolicy(Qt::ClickFocus);
}

void PhotoBox::bind(dbase::Table& table, std::string field) {
    // The table is not owned and is used through this pointer later, so it has to outlive the
    // box's use of it.
    table_ = &table;
    field_ = std::move(field);
    ui::TableEvents& events = ui::TableEvents::of(table);
    for (auto signal :
         {&ui::TableEvents::afterScroll, &ui::TableEvents::afterPost, &ui::TableEvents::afterDelete,
          &ui::TableEvents::stateChanged, &ui::TableEvents::refreshed})
        connect(&events, signal, this, &PhotoBox::followRecord);
    followRecord();
}

void PhotoBox::followRecord() {
    if (!table_) return;
    QImage shown;
    // Record number 0 in browse state means no current record, so the box goes blank; a new record
    // being inserted is still read.
    if (table_->active() && (table_->recNo() != 0 || table_->state() != dbase::State::Browse)) {
        const std::string bytes = table_->memo(field_);
        shown = imaging::photoFromStored(QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    picture_ = shown;
    update();
}

void PhotoBox::setPicture(const QImage& picture) {
    // The field is written before picture_ changes, so if the write throws, the box keeps showing
    // the old picture.
    if (table_) {
        if (picture.isNull()) {
            table_->clear(field_);
        } else {
            const QByteArray bytes = imaging::storedPhoto(picture);
            table_->setMemo(field_, std::string_view(bytes.constData(), std::size_t(bytes.size())));
        }
    }
    picture_ = picture;
    update();
}

void PhotoBox::setCenter(bool on) {
    center_ = on;
    update();
}

void PhotoBox::setStretch(bool on) {
    stretch_ = on;
    update();
}

void PhotoBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (picture_.isNull()) return;
    // Stretching takes precedence over centring and does not keep the picture's proportions.
    if (stretch_) {
        painter.drawImage(rect(), picture_);
        return;
    }
    QRect target(QPoint(0, 0), picture_.size());
    // A picture larger than the box is cut off evenly: one 400 wide in a box 360 wide starts about
    // 20 pixels left of the edge.
    if (center_) target.moveCenter(rect().center());
    painter.drawImage(target, picture_);
}

void writeAddFormPhoto(const QWidget& form, dbase::Table& record, const std::string& field) {
    // Takes the first PhotoBox found anywhere below the form.
    auto* photo = form.findChild<PhotoBox*>();
    if (!photo) return;
    const QByteArray bytes = imaging::storedPhoto(photo->picture());
    if (!bytes.isEmpty())
        record.setMemo(field, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace devices
