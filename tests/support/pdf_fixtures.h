#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>

// PDFs written object by object at test time, for what a renderer must draw beyond the page's
// own content: a form filled in and annotations, as a board's notice or an applicant's signed
// form arrives. Both files share one A4 page with the same printed text, so a rectangle drawn
// differently on the two can only come from the form or the annotations.
namespace PdfFixtures {

struct FormPage
{
    QByteArray pdf;
    QSizeF pageSize; // points
    // Where each item lies, in points from the page's top-left corner.
    QRectF textField; // an AcroForm text field holding "Erika Mustermann" (no appearance
                      // stream: the form asks the reader to make one)
    QRectF checkBox;  // an AcroForm check box, checked
    QRectF highlight; // a yellow highlight over a printed line
    QRectF note;      // a note (pop-up text) annotation's icon
};

// The page with the filled form and the two annotations.
FormPage filledForm();
// The same page with its printed text only.
QByteArray blankForm();

} // namespace PdfFixtures
