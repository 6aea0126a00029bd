/*
 * The contract between the image engine and a format plug-in library.
 *
 * A plug-in library exports nine entry points (IEX_ExecuteRead ... IEX_SetInfo below) and, as an
 * optional marker, IEX_UseCDECL. The engine opens the library once per format it declares, asks
 * for the formats with IEX_GetInfo while registering, and later drives reads, probes and writes
 * through a context per call: IEX_Initialize, IEX_SetCallBacks, one IEX_Execute..., IEX_Finalize.
 *
 * All data moves through the host's callbacks; the plug-in never sees a file name. Every callback
 * takes the user data handed to IEX_SetCallBacks as its last argument. Integers are 32-bit;
 * contexts, pointers and user data are pointer-sized.
 *
 * Calling convention: the marker IEX_UseCDECL once chose between two conventions of 32-bit
 * Windows for all entry points and callbacks. The platforms this engine is built for have a
 * single convention (IEX_CALL), so the host records the marker but calls the same way.
 *
 * Plain C so that plug-ins may be written in C. A plug-in defines IEX_PLUGIN_BUILD before
 * including this header to get its exports declared (and their signatures checked).
 */
#ifndef PICTARO_IMAGING_PLUGINCONTRACT_H
#define PICTARO_IMAGING_PLUGINCONTRACT_H

#include <stdint.h>

#define IEX_EXPORT __attribute__((visibility("default")))
#define IEX_CALL

#ifdef __cplusplus
extern "C" {
#endif

/* Info keys for IEX_GetInfo / IEX_SetInfo. The returned pointer is read as noted. */
enum {
  IEX_INFO_WIDTH = 0,          /* int32: width in pixels (reading; set when writing) */
  IEX_INFO_HEIGHT = 1,         /* int32: height in pixels (reading; set when writing) */
  IEX_INFO_PIXELFORMAT = 2,    /* int32: IEX_PF_*; IEX_PF_ENCODED = key 4 is a whole encoded file */
  IEX_INFO_DATA = 4,           /* the pointer itself: packed pixel rows or the encoded file; null = nothing */
  IEX_INFO_DATALENGTH = 6,     /* int32: byte length of the encoded file of key 4 */
  IEX_INFO_ORIGINALWIDTH = 7,  /* int32: full width before any down-scaling; null = key 0 */
  IEX_INFO_ORIGINALHEIGHT = 8, /* int32: full height before any down-scaling */
  IEX_INFO_CAPABILITIES = 257, /* int32: IEX_CAP_* bits */
  IEX_INFO_DESCRIPTION = 258,  /* zero-terminated text: the format's display name */
  IEX_INFO_EXTENSIONS = 259,   /* zero-terminated text: "EXT1;EXT2", no dots or spaces */
  IEX_INFO_HOSTEXIF = 260,     /* int32: non-zero when the host should extract the file's EXIF itself */
  IEX_INFO_FORMATCOUNT = 261   /* int32: number of formats the library serves */
};

/* Capability bits (key 257). */
enum {
  IEX_CAP_READ = 1,        /* can read and probe */
  IEX_CAP_WRITE = 16,      /* can write */
  IEX_CAP_THREADSAFE = 256 /* calls need not be serialised */
};

/* Pixel formats of key 2. Rows run from the top, each ceil(width * bits / 8) bytes, packed back
 * to back. 1-bit: leftmost pixel in the high bit, set = white. 24-bit: R,G,B bytes. 48-bit:
 * R,G,B 16-bit samples, big-endian when the plug-in delivers them, native when the host hands
 * them over for writing. */
enum {
  IEX_PF_ENCODED = 0,
  IEX_PF_1G = 1,
  IEX_PF_8P = 2,
  IEX_PF_8G = 3,
  IEX_PF_16G = 4,
  IEX_PF_24RGB = 5,
  IEX_PF_32F = 6,
  IEX_PF_CMYK = 7,
  IEX_PF_48RGB = 8
};

/* Values of the parameters-only flag of IEX_ExecuteRead. */
enum { IEX_READ_FULL = 0, IEX_READ_PARAMS_ONLY = -1 };

/* The size of the buffer a plug-in must pass to the get-parameter callback. The host writes at
 * most this many bytes, the terminating zero included, truncating longer values. */
#define IEX_PARAMETER_BUFFER_SIZE 1024

/* Host callbacks. */
typedef void(IEX_CALL* IEX_ProgressCallback)(int32_t percent, void* userData);
typedef int32_t(IEX_CALL* IEX_ReadCallback)(void* buffer, int32_t count, void* userData);
typedef int32_t(IEX_CALL* IEX_WriteCallback)(const void* buffer, int32_t count, void* userData);
typedef void(IEX_CALL* IEX_SetPositionCallback)(int32_t position, void* userData);
typedef int32_t(IEX_CALL* IEX_GetPositionCallback)(void* userData);
typedef int32_t(IEX_CALL* IEX_GetSizeCallback)(void* userData);
typedef void(IEX_CALL* IEX_GetParameterCallback)(const char* name, char* buffer, void* userData);
typedef void(IEX_CALL* IEX_SetParameterCallback)(const char* name, const char* value, void* userData);

/* The nine entry points. The results of ExecuteRead and ExecuteWrite are ignored. */
typedef int32_t(IEX_CALL* IEX_ExecuteReadProc)(void* context, int32_t paramsOnly);
typedef int32_t(IEX_CALL* IEX_ExecuteWriteProc)(void* context);
typedef int32_t(IEX_CALL* IEX_ExecuteTryProc)(void* context);
typedef void(IEX_CALL* IEX_AddParameterProc)(void);
typedef void(IEX_CALL* IEX_SetCallBacksProc)(void* context, IEX_ProgressCallback progress, IEX_ReadCallback read,
                                             IEX_WriteCallback write, IEX_SetPositionCallback setPosition,
                                             IEX_GetPositionCallback getPosition, IEX_GetSizeCallback getSize,
                                             IEX_GetParameterCallback getParameter,
                                             IEX_SetParameterCallback setParameter, void* userData);
typedef void*(IEX_CALL* IEX_InitializeProc)(int32_t formatIndex);
typedef void(IEX_CALL* IEX_FinalizeProc)(void* context);
typedef void*(IEX_CALL* IEX_GetInfoProc)(void* context, int32_t key);
typedef void(IEX_CALL* IEX_SetInfoProc)(void* context, int32_t key, void* value);

/* Export names, in the order of the library record. */
#define IEX_NAME_EXECUTEREAD "IEX_ExecuteRead"
#define IEX_NAME_EXECUTEWRITE "IEX_ExecuteWrite"
#define IEX_NAME_EXECUTETRY "IEX_ExecuteTry"
#define IEX_NAME_ADDPARAMETER "IEX_AddParameter"
#define IEX_NAME_SETCALLBACKS "IEX_SetCallBacks"
#define IEX_NAME_INITIALIZE "IEX_Initialize"
#define IEX_NAME_FINALIZE "IEX_Finalize"
#define IEX_NAME_GETINFO "IEX_GetInfo"
#define IEX_NAME_SETINFO "IEX_SetInfo"
#define IEX_NAME_USECDECL "IEX_UseCDECL"

#ifdef IEX_PLUGIN_BUILD
IEX_EXPORT int32_t IEX_CALL IEX_ExecuteRead(void* context, int32_t paramsOnly);
IEX_EXPORT int32_t IEX_CALL IEX_ExecuteWrite(void* context);
IEX_EXPORT int32_t IEX_CALL IEX_ExecuteTry(void* context);
IEX_EXPORT void IEX_CALL IEX_AddParameter(void);
IEX_EXPORT void IEX_CALL IEX_SetCallBacks(void* context, IEX_ProgressCallback progress, IEX_ReadCallback read,
                                          IEX_WriteCallback write, IEX_SetPositionCallback setPosition,
                                          IEX_GetPositionCallback getPosition, IEX_GetSizeCallback getSize,
                                          IEX_GetParameterCallback getParameter, IEX_SetParameterCallback setParameter,
                                          void* userData);
IEX_EXPORT void* IEX_CALL IEX_Initialize(int32_t formatIndex);
IEX_EXPORT void IEX_CALL IEX_Finalize(void* context);
IEX_EXPORT void* IEX_CALL IEX_GetInfo(void* context, int32_t key);
IEX_EXPORT void IEX_CALL IEX_SetInfo(void* context, int32_t key, void* value);
/* Optional marker; only its presence counts. */
IEX_EXPORT void IEX_CALL IEX_UseCDECL(void);
#endif

#ifdef __cplusplus
}
#endif

#endif /* PICTARO_IMAGING_PLUGINCONTRACT_H */
