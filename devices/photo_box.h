// The photo control of the device and element forms ("DBImage1"): shows one picture, centred or
// stretched as the popup's switches say. Unbound on the add forms, where it only holds the picture
// until the save; bound to a graphic field on the modify and view forms, where it shows the current
// record's photo and a picture put into it goes into the record being edited (so a post stores it
// and a cancel brings the stored one back).
#pragma once

#include <QImage>
#include <QWidget>

#include <string>

namespace dbase {
class Table;
}

namespace devices {

class PhotoBox : public QWidget {
    Q_OBJECT
public:
    explicit PhotoBox(QWidget* parent = nullptr);

    // Follows the field of the table's current record from now on.
    void bind(dbase::Table& table, std::string field);
    dbase::Table* table() const { return table_; }

    QImage picture() const { return picture_; }
    // Shows the picture; on a bound box it also goes into the field of the record being edited
    // (the table must be in edit or insert state), an empty picture clearing the field.
    void setPicture(const QImage& picture);
    void clear() { setPicture(QImage()); }

    bool center() const { return center_; }
    bool stretch() const { return stretch_; }
    void setCenter(bool on);
    void setStretch(bool on);

    // Reads the bound field again.
    void followRecord();

    QSize sizeHint() const override { return {360, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    dbase::Table* table_ = nullptr;
    std::string field_;
    bool center_ = true;
    bool stretch_ = false;
};

// The picture of an add form's (unbound) photo box into `field` of the record being inserted;
// nothing when the form has no photo box or the box holds no picture.
void writeAddFormPhoto(const QWidget& form, dbase::Table& record, const std::string& field = "FOTO");

} // namespace devices
