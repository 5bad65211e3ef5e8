"""The sound of a wav file as a recorder writes it (OpenAL Soft's wave writer, parec): its chunks
walked to the first "data", which may still be growing, cut to whole frames. Shared by the bench
scripts that read what the game played."""
import struct


def sound_chunk(path):
    """(rate, channels, the data chunk's whole frames as bytes, the chunk's offset in the file);
    None when the file holds no data chunk."""
    with open(path, "rb") as f:
        data = f.read()
    at, rate, channels = 12, 0, 0
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if kind == b"fmt ":
            channels, rate = struct.unpack("<HI", data[at + 10:at + 16])
        elif kind == b"data" and channels:
            body = data[at + 8:]
            return rate, channels, body[:len(body) - len(body) % (2 * channels)], at + 8
        at += 8 + size
    return None
