// SPDX-License-Identifier: GPL-3.0-or-later
// libxml2, loaded when the first WebDAV body is written or read rather than when the program
// starts.
//
// Only the CalDAV and WebDAV backends speak XML, yet libxml2 and the compression libraries under
// it (zlib, liblzma) were resolved at the start of every command. The program is therefore not
// linked with them: this file defines the libxml2 functions that code calls, and each opens
// libxml2 (once, for the whole process) and calls the library's own function of the same name.
// The callers keep using <libxml/tree.h> and <libxml/parser.h> as they would with the library
// linked.
//
// When libxml2 cannot be opened nothing parses (no document, as for a malformed answer) and no
// document or node is made, so every exchange fails with a reason and nothing stops.
//
// xmlFree is no function but a variable of libxml2 holding its deallocator; the variable defined
// here holds a function that calls the library's deallocator of the moment.
//
// The definitions are hidden: they serve this program's own code only and are never exported,
// so a library that brings its own libxml2 into the process (the window's toolkit might) keeps
// calling that directly.

// First, so that the C and thread headers it brings keep their default visibility.
#include "platform/shared_library.h"

#pragma GCC visibility push(hidden)
#include <libxml/parser.h>
#include <libxml/tree.h>
#pragma GCC visibility pop

namespace {

constinit tamsel::platform::OnDemandLibrary& theLibrary =
    tamsel::platform::onDemandLibraries[static_cast<int>(tamsel::platform::Library::Xml)];

// Frees what libxml2 allocated; without the library nothing was ever allocated and nothing is
// freed.
void freeThroughLibrary(void* memory)
{
    static xmlFreeFunc* const deallocator = theLibrary.find<xmlFreeFunc>("xmlFree");
    if (deallocator && *deallocator && memory)
        (*deallocator)(memory);
}

} // namespace

#pragma GCC visibility push(hidden)
extern "C" {

void xmlInitParser(void)
{
    TAMSEL_LIBRARY_FIND(theLibrary, xmlInitParser);
    if (real)
        real();
}

xmlFreeFunc xmlFree = freeThroughLibrary;

xmlDocPtr xmlReadMemory(const char* buffer, int size, const char* url, const char* encoding, int options)
{
    TAMSEL_LIBRARY_CALL(theLibrary, xmlReadMemory, nullptr, buffer, size, url, encoding, options);
}

void xmlFreeDoc(xmlDocPtr doc)
{
    TAMSEL_LIBRARY_FIND(theLibrary, xmlFreeDoc);
    if (real)
        real(doc);
}

void xmlDocDumpMemoryEnc(xmlDocPtr doc, xmlChar** out, int* size, const char* encoding)
{
    TAMSEL_LIBRARY_FIND(theLibrary, xmlDocDumpMemoryEnc);
    if (real) {
        real(doc, out, size, encoding);
        return;
    }
    if (out)
        *out = nullptr;
    if (size)
        *size = 0;
}

xmlNodePtr xmlDocGetRootElement(const xmlDoc* doc)
{
    TAMSEL_LIBRARY_CALL(theLibrary, xmlDocGetRootElement, nullptr, doc);
}

xmlNodePtr xmlDocSetRootElement(xmlDocPtr doc, xmlNodePtr root)
{
    TAMSEL_LIBRARY_CALL(theLibrary, xmlDocSetRootElement, nullptr, doc, root);
}

xmlDocPtr xmlNewDoc(const xmlChar* version)
{
    TAMSEL_LIBRARY_CALL(theLibrary, xmlNewDoc, nullptr, version);
}

xmlNodePtr xmlNewNode(xmlNsPtr ns, const xmlChar* name)
{
    TAMSEL_LIBRARY_CALL(theLibrary, xmlNewNode, nullptr, ns, name);
}

xmlNsPtr xmlNewNs(xmlNodePtr node, const xmlChar* href, const xmlChar* prefix)
{
    TAMSEL_LIBRARY_CALL(theLibrary, xmlNewNs, nullptr, node, href, prefix);
}

void xmlSetNs(xmlNodePtr node, xmlNsPtr ns)
{
    TAMSEL_LIBRARY_FIND(theLibrary, xmlSetNs);
    if (real)
        real(node, ns);
}

xmlAttrPtr xmlNewProp(xmlNodePtr node, const xmlChar* name, const xmlChar* value)
{
    TAMSEL_LIBRARY_CALL(theLibrary, xmlNewProp, nullptr, node, name, value);
}

xmlNodePtr xmlNewTextChild(xmlNodePtr parent, xmlNsPtr ns, const xmlChar* name, const xmlChar* content)
{
    TAMSEL_LIBRARY_CALL(theLibrary, xmlNewTextChild, nullptr, parent, ns, name, content);
}

xmlChar* xmlGetProp(const xmlNode* node, const xmlChar* name)
{
    TAMSEL_LIBRARY_CALL(theLibrary, xmlGetProp, nullptr, node, name);
}

xmlChar* xmlNodeGetContent(const xmlNode* node)
{
    TAMSEL_LIBRARY_CALL(theLibrary, xmlNodeGetContent, nullptr, node);
}

} // extern "C"
#pragma GCC visibility pop
