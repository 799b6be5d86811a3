// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/webdav.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace tamsel::cloud::webdav {

namespace {

// libxml2 sets up its global state once, before any thread parses.
void initXmlOnce()
{
    // The parser and the request builder both come through here, and a thread that arrives while
    // the first call is running waits until it has finished.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

struct DocFree
{
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Answers come from the network: no network access, no entity expansion, no error printing.
DocPtr parse(const std::string& xml)
{
    initXmlOnce();
    // Without a recovery flag, malformed or empty input gives a null document, so callers must
    // test the pointer before asking for a root. CDATA sections are merged into plain text nodes.
    return DocPtr(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "answer.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
}

const char* chars(const xmlChar* s)
{
    return reinterpret_cast<const char*>(s);
}

bool is(const xmlNode* n, const char* ns, const char* local)
{
    // Elements match by namespace URI, not by prefix, because each server picks its own prefixes.
    // A null node simply fails the test, which lets callers pass the root of an answer that did
    // not parse.
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href && std::strcmp(chars(n->ns->href), ns) == 0 &&
           std::strcmp(chars(n->name), local) == 0;
}

std::string textOf(const xmlNode* n)
{
    // The library joins the text of all descendants into a newly allocated string, which has to be
    // released with xmlFree once it is copied.
    xmlChar* content = xmlNodeGetContent(n);
    std::string out = content ? chars(content) : "";
    xmlFree(content);
    return out;
}

std::string trimmed(const std::string& s)
{
    // For " /a " the first kept index is 1 and the last is 2, so substr(1, 2) gives "/a". Text
    // that is all whitespace returns early, since npos cannot serve as a start position.
    auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

template <typename F> void forChildren(const xmlNode* n, F f)
{
    // A null parent visits nothing, which readResponse relies on when a propstat has no prop
    // element. Whitespace between elements forms text nodes, and these are skipped.
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            f(c);
}

Property readProperty(const xmlNode* node)
{
    Property p;
    // Kept untrimmed, and it includes the text of nested elements, so a property that wraps an
    // href has that address here as well as in hrefs.
    p.text = textOf(node);
    forChildren(node, [&](const xmlNode* c) {
        p.children.push_back({c->ns && c->ns->href ? chars(c->ns->href) : "", chars(c->name)});
        if (is(c, kDav, "href"))
            p.hrefs.push_back(trimmed(textOf(c)));
        if (is(c, kCalDav, "comp")) {
            // The component name is an attribute, returned as an allocated copy, or null when
            // absent; a comp without a name is left out.
            xmlChar* name = xmlGetProp(c, reinterpret_cast<const xmlChar*>("name"));
            if (name)
                p.compNames.push_back(chars(name));
            xmlFree(name);
        }
    });
    return p;
}

Response readResponse(const xmlNode* node)
{
    Response r;
    forChildren(node, [&](const xmlNode* c) {
        // The first non-empty href names the resource; later ones match no branch and are ignored.
        if (is(c, kDav, "href") && r.href.empty()) {
            r.href = trimmed(textOf(c));
        } else if (is(c, kDav, "status")) {
            r.status = statusOfLine(textOf(c));
        } else if (is(c, kDav, "propstat")) {
            // Status and prop are collected before either is used, so their order within the
            // propstat does not matter.
            int status = 0;
            const xmlNode* prop = nullptr;
            forChildren(c, [&](const xmlNode* cc) {
                if (is(cc, kDav, "status"))
                    status = statusOfLine(textOf(cc));
                else if (is(cc, kDav, "prop"))
                    prop = cc;
            });
            // Properties reported under a status such as 404 are dropped, so a lookup finds them
            // absent rather than empty. A propstat without a status stays at 0 and is dropped too.
            if (status >= 200 && status < 300)
                forChildren(prop, [&](const xmlNode* p) {
                    r.props[{p->ns && p->ns->href ? chars(p->ns->href) : "", chars(p->name)}] = readProperty(p);
                });
        }
    });
    return r;
}

// A request body built as a tree, so that every text in it is escaped by the library.
class Body
{
public:
    Body(const char* ns, const char* rootName)
    {
        initXmlOnce();
        m_doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        // The root starts without a namespace because a declaration needs a node to sit on; its
        // own namespace is set once all three are declared.
        m_root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>(rootName));
        // From here the document owns the root and everything added below it, so freeing the
        // document releases the whole tree.
        xmlDocSetRootElement(m_doc, m_root);
        m_dav = xmlNewNs(m_root, reinterpret_cast<const xmlChar*>(kDav), reinterpret_cast<const xmlChar*>("d"));
        m_cal = xmlNewNs(m_root, reinterpret_cast<const xmlChar*>(kCalDav), reinterpret_cast<const xmlChar*>("c"));
        m_cs =
            xmlNewNs(m_root, reinterpret_cast<const xmlChar*>(kCalendarServer), reinterpret_cast<const xmlChar*>("cs"));
        xmlSetNs(m_root, nsFor(ns));
    }
    ~Body() { xmlFreeDoc(m_doc); }
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    xmlNode* root() const { return m_root; }
    xmlNode* add(xmlNode* parent, const char* ns, const char* name, const std::string* text = nullptr)
    {
        // Unlike xmlNewChild, this call escapes ampersands in the text, so a list named "A & B"
        // stays well formed. Null text gives an empty element.
        return xmlNewTextChild(parent, nsFor(ns), reinterpret_cast<const xmlChar*>(name),
                               text ? reinterpret_cast<const xmlChar*>(text->c_str()) : nullptr);
    }
    xmlNode* addComp(xmlNode* parent, const char* element, const char* name)
    {
        xmlNode* n = add(parent, kCalDav, element);
        xmlNewProp(n, reinterpret_cast<const xmlChar*>("name"), reinterpret_cast<const xmlChar*>(name));
        return n;
    }
    std::string text() const
    {
        xmlChar* out = nullptr;
        int size = 0;
        // The buffer is allocated by the library and stays null on failure, in which case the body
        // is an empty string.
        xmlDocDumpMemoryEnc(m_doc, &out, &size, "UTF-8");
        std::string s = out ? std::string(chars(out), static_cast<size_t>(size)) : "";
        xmlFree(out);
        return s;
    }

private:
    xmlNs* nsFor(const char* ns) const
    {
        if (std::strcmp(ns, kCalDav) == 0)
            return m_cal;
        if (std::strcmp(ns, kCalendarServer) == 0)
            return m_cs;
        // Every namespace but the two above is written as DAV:, so supporting another takes a
        // declaration in the constructor and a branch here.
        return m_dav;
    }
    xmlDoc* m_doc = nullptr;
    xmlNode* m_root = nullptr;
    // These three point into the root's declarations and are freed with the document.
    xmlNs* m_dav = nullptr;
    xmlNs* m_cal = nullptr;
    xmlNs* m_cs = nullptr;
};

// <d:prop><d:getetag/><c:calendar-data/></d:prop> under the node.
void addEtagAndData(Body& b, xmlNode* parent)
{
    xmlNode* prop = b.add(parent, kDav, "prop");
    b.add(prop, kDav, "getetag");
    b.add(prop, kCalDav, "calendar-data");
}

} // namespace

const Property* Response::prop(const char* ns, const char* local) const
{
    // The returned pointer refers into this response's map and must not outlive it.
    auto it = props.find({ns, local});
    return it == props.end() ? nullptr : &it->second;
}

int statusOfLine(const std::string& line)
{
    // "HTTP/1.1 404 Not Found": the code is the second word.
    auto space = line.find(' ');
    if (space == std::string::npos)
        return 0;
    // atoi stops at the first non-digit, so "404 Not Found" yields 404; a second word that is not
    // a number yields 0.
    return std::atoi(line.c_str() + space + 1);
}

std::optional<Multistatus> parseMultistatus(const std::string& xml, std::string* why)
{
    DocPtr doc = parse(xml);
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // This covers both an unparsable body and a different root element; whether a root exists then
    // decides the message.
    if (!is(root, kDav, "multistatus")) {
        if (why)
            *why = root ? "the answer is not a WebDAV multistatus" : "the answer is not XML";
        return std::nullopt;
    }
    Multistatus m;
    forChildren(root, [&](const xmlNode* c) {
        if (is(c, kDav, "response"))
            m.responses.push_back(readResponse(c));
        else if (is(c, kDav, "sync-token"))
            m.syncToken = trimmed(textOf(c));
    });
    return m;
}

bool namesPrecondition(const std::string& xml, const char* ns, const char* local)
{
    DocPtr doc = parse(xml);
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!is(root, kDav, "error"))
        return false;
    bool found = false;
    // Only direct children of the error element count.
    forChildren(root, [&](const xmlNode* c) { found = found || is(c, ns, local); });
    return found;
}

std::string propfindBody(const std::vector<PropName>& props)
{
    Body b(kDav, "propfind");
    xmlNode* prop = b.add(b.root(), kDav, "prop");
    for (const PropName& p : props)
        b.add(prop, p.ns.c_str(), p.local.c_str());
    return b.text();
}

std::string mkcalendarBody(const std::string& displayName)
{
    Body b(kCalDav, "mkcalendar");
    xmlNode* prop = b.add(b.add(b.root(), kDav, "set"), kDav, "prop");
    b.add(prop, kDav, "displayname", &displayName);
    b.addComp(b.add(prop, kCalDav, "supported-calendar-component-set"), "comp", "VTODO");
    return b.text();
}

std::string calendarQueryBody()
{
    Body b(kCalDav, "calendar-query");
    addEtagAndData(b, b.root());
    xmlNode* filter = b.add(b.root(), kCalDav, "filter");
    // The inner call returns the VCALENDAR filter, which becomes the parent of the VTODO one.
    b.addComp(b.addComp(filter, "comp-filter", "VCALENDAR"), "comp-filter", "VTODO");
    return b.text();
}

std::string multigetBody(const std::vector<std::string>& hrefs)
{
    Body b(kCalDav, "calendar-multiget");
    addEtagAndData(b, b.root());
    for (const std::string& h : hrefs)
        b.add(b.root(), kDav, "href", &h);
    return b.text();
}

std::string syncCollectionBody(const std::string& token)
{
    Body b(kDav, "sync-collection");
    // The element is written even for an empty token, since the pointer passed is never null.
    b.add(b.root(), kDav, "sync-token", &token);
    // Level 1 limits the report to the collection's immediate members.
    const std::string level = "1";
    b.add(b.root(), kDav, "sync-level", &level);
    b.add(b.add(b.root(), kDav, "prop"), kDav, "getetag");
    return b.text();
}

} // namespace tamsel::cloud::webdav
