/*
 * Maps a format id to its built-in codec's read, write and probe functions. Any id that is not
 * listed gives a Codec with all three handlers empty.
 */
#include "imaging/codecs/Codecs.h"

namespace pictaro::codecs {

Codec builtInCodec(int formatId) {
  switch (formatId) {
    case ioJPEG: return {readJpeg, writeJpeg, probeJpeg};
    case ioPNG: return {readPng, writePng, probePng};
    case ioTIFF: return {readTiff, writeTiff, probeTiff};
    case ioGIF: return {readGif, writeGif, probeGif};
    case ioBMP: return {readBmp, writeBmp, probeBmp};
    case ioPXM: return {readPnm, writePnm, probePnm};
    default: return {};
  }
}

}  // namespace pictaro::codecs
