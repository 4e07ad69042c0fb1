#include "core/certificate/certificate_merge.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "core/certificate/certificate_error.h"

namespace velmora::certificate {
namespace {

// Parses a PDF held in memory. The bytes must outlive the returned object.
std::unique_ptr<QPDF> open_pdf(std::string_view bytes, const std::string& name) {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile(name.c_str(), bytes.data(), bytes.size());
    return pdf;
}

std::unique_ptr<QPDF> open_template(std::string_view bytes, const std::string& name,
                                    std::vector<QPDFPageObjectHelper>& pages) {
    std::unique_ptr<QPDF> pdf;
    try {
        pdf = open_pdf(bytes, name);
        QPDFPageDocumentHelper helper(*pdf);
        // Attributes a page inherits from the page tree go onto the page, so a copy keeps them.
        helper.pushInheritedAttributesToPage();
        pages = helper.getAllPages();
    } catch (const std::exception&) {
        throw CertificateError("Die Vorlage " + name + " ist keine lesbare PDF-Datei.");
    }
    if (pages.empty()) throw CertificateError("Die Vorlage " + name + " enthält keine Seite.");
    return pdf;
}

std::string free_xobject_name(QPDFObjectHandle xobjects) {
    std::string name = "/VelmoraOverlay";
    for (int n = 1; xobjects.isDictionary() && xobjects.hasKey(name); ++n)
        name = "/VelmoraOverlay" + std::to_string(n);
    return name;
}

// The content that ends the template's own content and draws the overlay, one stream per
// resource name, shared by the pages.
class Closings {
public:
    explicit Closings(QPDF& out) : out_(out) {}
    QPDFObjectHandle get(const std::string& name) {
        auto found = streams_.find(name);
        if (found == streams_.end()) {
            found = streams_.emplace(name, QPDFObjectHandle::newStream(&out_, "\nQ\nq " + name + " Do Q\n")).first;
        }
        return found->second;
    }

private:
    QPDF& out_;
    std::map<std::string, QPDFObjectHandle> streams_;
};

// Draws `form` over the page's own content, which is wrapped in q ... Q so that no state it
// leaves behind changes the overlay. Resources are copied per page: the pages share the
// template's objects, but each has its own overlay.
void put_over(QPDFPageObjectHelper page, QPDFObjectHandle form, QPDFObjectHandle open_stream,
              Closings& closings) {
    QPDFObjectHandle dict = page.getObjectHandle();
    QPDFObjectHandle resources = dict.getKey("/Resources");
    resources = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
    const std::string name = free_xobject_name(xobjects);
    xobjects.replaceKey(name, form);
    resources.replaceKey("/XObject", xobjects);
    dict.replaceKey("/Resources", resources);

    QPDFObjectHandle contents = QPDFObjectHandle::newArray();
    contents.appendItem(open_stream);
    QPDFObjectHandle own = dict.getKey("/Contents");
    if (own.isArray()) {
        for (int i = 0; i < own.getArrayNItems(); ++i) contents.appendItem(own.getArrayItem(i));
    } else if (own.isStream()) {
        contents.appendItem(own);
    }
    contents.appendItem(closings.get(name));
    dict.replaceKey("/Contents", contents);
}

// The overlay page as a form XObject. cairo writes one content stream per page: that stream
// becomes the form as it is, still compressed, so the writer copies its bytes instead of
// decoding and compressing them again.
QPDFObjectHandle form_for_page(QPDFPageObjectHelper page) {
    QPDFObjectHandle dict = page.getObjectHandle();
    QPDFObjectHandle contents = dict.getKey("/Contents");
    if (!contents.isStream() || !page.getAttribute("/Rotate", false).isNull()) {
        return page.getFormXObjectForPage();
    }
    QPDFObjectHandle form = contents.getDict();
    form.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.replaceKey("/BBox", page.getMediaBox().shallowCopy());
    form.replaceKey("/Resources", dict.getKey("/Resources"));
    return contents;
}

}  // namespace

void check_template(std::string_view template_pdf, const std::string& template_name) {
    std::vector<QPDFPageObjectHelper> pages;
    open_template(template_pdf, template_name, pages);
}

std::string merge_onto_template(std::string_view template_pdf, const std::string& template_name,
                                std::string_view overlay_pdf) {
    std::vector<QPDFPageObjectHelper> template_pages;
    // Both QPDF objects stay alive until the writer is done: copied streams are read lazily.
    const std::unique_ptr<QPDF> source = open_template(template_pdf, template_name, template_pages);
    try {
        // The document is built inside the overlay's own QPDF, so the overlay pages' objects (the
        // font above all) need not be copied: the template page is the only thing copied in.
        const std::unique_ptr<QPDF> doc = open_pdf(overlay_pdf, "overlay");
        QPDFPageDocumentHelper pages_of(*doc);
        const std::vector<QPDFPageObjectHelper> overlay_pages = pages_of.getAllPages();
        std::vector<QPDFObjectHandle> forms;
        forms.reserve(overlay_pages.size());
        for (QPDFPageObjectHelper page : overlay_pages) forms.push_back(form_for_page(page));

        pages_of.addPage(template_pages.front(), false);
        const QPDFPageObjectHelper first = pages_of.getAllPages().back();
        // Copies are taken before any page is changed, so every page starts from the template.
        // The page tree is then set to these pages alone; the overlay pages drop out of it.
        QPDFObjectHandle tree = doc->getRoot().getKey("/Pages");
        QPDFObjectHandle kids = QPDFObjectHandle::newArray();
        std::vector<QPDFPageObjectHelper> pages{first};
        kids.appendItem(first.getObjectHandle());
        for (std::size_t n = 1; n < overlay_pages.size(); ++n) {
            QPDFPageObjectHelper copy = QPDFPageObjectHelper(first).shallowCopyPage();
            copy.getObjectHandle().replaceKey("/Parent", tree);
            kids.appendItem(copy.getObjectHandle());
            pages.push_back(copy);
        }
        tree.replaceKey("/Kids", kids);
        tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(pages.size())));
        doc->updateAllPagesCache();
        const QPDFObjectHandle open_stream = QPDFObjectHandle::newStream(doc.get(), "q\n");
        Closings closings(*doc);
        for (std::size_t n = 0; n < pages.size(); ++n) put_over(pages[n], forms[n], open_stream, closings);

        QPDFWriter writer(*doc);
        writer.setOutputMemory();
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const CertificateError&) {
        throw;
    } catch (const std::exception& error) {
        throw CertificateError(std::string("Die Bescheinigung kann nicht zusammengesetzt werden: ") +
                               error.what());
    }
}

}  // namespace velmora::certificate
