#pragma once
// Where the overlay of a certificate page puts its items, in PDF points from the lower-left
// corner of a US Letter page. The print template is made for pre-printed letter paper, so its
// column sits a little higher than the one of the letterhead template (e-mail and save).
// The template generator places its labels and frames by the same table.

namespace velmora::certificate {

enum class Column { print, email_and_save };

struct Point {
    double x;
    double y;
};

struct OverlayLayout {
    Point salutation;   // Anrede
    Point name;         // Vorname Nachname
    Point street;       // Strasse Hausnummer
    Point town;         // Postleitzahl Ort
    Point user;         // the signed-in user's names
    Point date;         // DD.MM.YYYY
    Point code;         // the code's UUID text
    Point qr_image;     // lower-left corner of the 100 x 100 pt QR image
    Point valid_until;  // "31.12." and the year
};

inline constexpr double kPageWidth = 612;
inline constexpr double kPageHeight = 792;
inline constexpr double kFontSize = 10;
inline constexpr double kQrImageSize = 100;

inline constexpr OverlayLayout kPrintLayout{
    {80, 688}, {80, 673}, {80, 658}, {80, 643}, {425, 656},
    {425, 567}, {350, 433}, {400, 323}, {222, 257},
};

// Texts 3 pt lower than for print, the QR image 2 pt higher.
inline constexpr OverlayLayout kEmailAndSaveLayout{
    {80, 685}, {80, 670}, {80, 655}, {80, 640}, {425, 653},
    {425, 564}, {350, 430}, {400, 325}, {222, 254},
};

constexpr const OverlayLayout& layout_for(Column column) {
    return column == Column::print ? kPrintLayout : kEmailAndSaveLayout;
}

}  // namespace velmora::certificate
