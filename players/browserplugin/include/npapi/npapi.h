// The browser plug-in interface as the plug-in and its hosts use it: the
// instance and stream records, the window record, the two function tables,
// the result codes and the plug-in's three exports. Pointers are 64 bits
// wide in every record (the window handle in NPWindow included).
#pragma once

#include <cstdint>

using NPError = std::int16_t;
using NPBool = std::uint8_t;
using NPReason = std::int16_t;
using NPMIMEType = char*;

enum : NPError {
    NPERR_NO_ERROR = 0,
    NPERR_GENERIC_ERROR = 1,
    NPERR_INVALID_INSTANCE_ERROR = 2,
    NPERR_INVALID_FUNCTABLE_ERROR = 3,
    NPERR_MODULE_LOAD_FAILED_ERROR = 4,
    NPERR_OUT_OF_MEMORY_ERROR = 5,
    NPERR_INVALID_PLUGIN_ERROR = 6,
    NPERR_INVALID_PLUGIN_DIR_ERROR = 7,
    NPERR_INCOMPATIBLE_VERSION_ERROR = 8,
};

enum : NPReason { NPRES_DONE = 0, NPRES_NETWORK_ERR = 1, NPRES_USER_BREAK = 2 };

// Stream types a plug-in asks for in NPP_NewStream.
enum : std::uint16_t { NP_NORMAL = 1, NP_SEEK = 2, NP_ASFILE = 3, NP_ASFILEONLY = 4 };
// Modes of an instance.
enum : std::uint16_t { NP_EMBED = 1, NP_FULL = 2 };

// The version of the interface the plug-in's table declares.
constexpr std::uint16_t NP_VERSION_MINOR = 9;

struct NPP_t {
    void* pdata;  // the plug-in's
    void* ndata;  // the browser's
};
using NPP = NPP_t*;

struct NPRect {
    std::uint16_t top, left, bottom, right;
};

enum NPWindowType : std::int32_t { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 };

struct NPWindow {
    void* window;  // the browser's window handle (HWND)
    std::int32_t x, y;
    std::uint32_t width, height;
    NPRect clipRect;
    NPWindowType type;
};

struct NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    std::uint32_t end;  // total length, 0 when unknown
    std::uint32_t lastmodified;
    void* notifyData;
    const char* headers;
};

struct NPSavedData {
    std::int32_t len;
    void* buf;
};

struct NPFullPrint {
    NPBool pluginPrinted;
    NPBool printOne;
    void* platformPrint;
};
struct NPEmbedPrint {
    NPWindow window;
    void* platformPrint;
};
struct NPPrint {
    std::uint16_t mode;  // NP_FULL or NP_EMBED
    union {
        NPFullPrint fullPrint;
        NPEmbedPrint embedPrint;
    } print;
};

// The plug-in's functions, which the browser calls.
using NPP_NewProcPtr = NPError (*)(NPMIMEType, NPP, std::uint16_t, std::int16_t, char**, char**, NPSavedData*);
using NPP_DestroyProcPtr = NPError (*)(NPP, NPSavedData**);
using NPP_SetWindowProcPtr = NPError (*)(NPP, NPWindow*);
using NPP_NewStreamProcPtr = NPError (*)(NPP, NPMIMEType, NPStream*, NPBool, std::uint16_t*);
using NPP_DestroyStreamProcPtr = NPError (*)(NPP, NPStream*, NPReason);
using NPP_StreamAsFileProcPtr = void (*)(NPP, NPStream*, const char*);
using NPP_WriteReadyProcPtr = std::int32_t (*)(NPP, NPStream*);
using NPP_WriteProcPtr = std::int32_t (*)(NPP, NPStream*, std::int32_t, std::int32_t, void*);
using NPP_PrintProcPtr = void (*)(NPP, NPPrint*);
using NPP_HandleEventProcPtr = std::int16_t (*)(NPP, void*);
using NPP_URLNotifyProcPtr = void (*)(NPP, const char*, NPReason, void*);
// The browser asks before it follows a redirect of a stream; the plug-in
// answers through NPN_URLRedirectResponse.
using NPP_URLRedirectNotifyProcPtr = void (*)(NPP, const char* url, std::int32_t status, void* notifyData);

struct NPPluginFuncs {
    std::uint16_t size;
    std::uint16_t version;
    NPP_NewProcPtr newp;
    NPP_DestroyProcPtr destroy;
    NPP_SetWindowProcPtr setwindow;
    NPP_NewStreamProcPtr newstream;
    NPP_DestroyStreamProcPtr destroystream;
    NPP_StreamAsFileProcPtr asfile;
    NPP_WriteReadyProcPtr writeready;
    NPP_WriteProcPtr write;
    NPP_PrintProcPtr print;
    NPP_HandleEventProcPtr event;
    NPP_URLNotifyProcPtr urlnotify;
    void* javaClass;
    NPP_URLRedirectNotifyProcPtr urlredirectnotify;  // filled when `size` reaches it
};

// The browser's functions, which the plug-in calls.
using NPN_GetURLProcPtr = NPError (*)(NPP, const char* url, const char* target);
using NPN_StatusProcPtr = void (*)(NPP, const char* message);
using NPN_UserAgentProcPtr = const char* (*)(NPP);
using NPN_MemAllocProcPtr = void* (*)(std::uint32_t size);
using NPN_MemFreeProcPtr = void (*)(void* block);
using NPN_GetURLNotifyProcPtr = NPError (*)(NPP, const char* url, const char* target, void* notifyData);

// What a plug-in may ask of the browser.
enum NPNVariable : std::int32_t {
    // The address of the page that embeds the instance: a `char*` the
    // browser allocates (NPN_MemAlloc) and the plug-in frees (NPN_MemFree).
    NPNVpageAddress = 0x5A01,
};
using NPN_GetValueProcPtr = NPError (*)(NPP, NPNVariable variable, void* value);
using NPN_URLRedirectResponseProcPtr = void (*)(NPP, void* notifyData, NPBool allow);

struct NPNetscapeFuncs {
    std::uint16_t size;
    std::uint16_t version;  // major in the high byte, minor in the low byte
    NPN_GetURLProcPtr geturl;
    void* posturl;
    void* requestread;
    void* newstream;
    void* write;
    void* destroystream;
    NPN_StatusProcPtr status;
    NPN_UserAgentProcPtr uagent;
    NPN_MemAllocProcPtr memalloc;
    NPN_MemFreeProcPtr memfree;
    void* memflush;
    void* reloadplugins;
    void* getJavaEnv;
    void* getJavaPeer;
    NPN_GetURLNotifyProcPtr geturlnotify;
    void* posturlnotify;
    NPN_GetValueProcPtr getvalue;  // present when `size` reaches it
    void* setvalue;
    NPN_URLRedirectResponseProcPtr urlredirectresponse;  // present when `size` reaches it
};

// The plug-in's exports.
using NP_GetEntryPointsFunc = NPError (*)(NPPluginFuncs* table);
using NP_InitializeFunc = NPError (*)(NPNetscapeFuncs* browser);
using NP_ShutdownFunc = NPError (*)();
