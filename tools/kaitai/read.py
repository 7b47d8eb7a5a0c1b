# Prints every value of a data file as the Python parser compiled from the Kaitai description
# reads it: read.py PARSER_DIR FILE. The lines are those of reference.mjs. A validation error
# is one line naming the error and the value that broke it (bytes in hexadecimal), with status
# 3; the end of the file before the last value is one line naming the section it cuts short,
# with status 4.
import sys

import kaitaistruct


def record_line(k, r):
    return (f"movement {k} lead {r.lead} offset {r.offset} second_point {r.second_point} "
            f"lead_row {r.lead_row} lead_column {r.lead_column} "
            f"second_row {r.second_row} second_column {r.second_column}")


def dump(data):
    lines = [record_line(k, r) for k, r in enumerate(data.movement)]
    lines += [f"palette {k} red {e.red} green {e.green} blue {e.blue}"
              for k, e in enumerate(data.palette)]
    lines += [f"random {k} rval {v.rval}" for k, v in enumerate(data.random)]
    lines.append(f"end {data._io.pos()}")
    return lines


def main():
    parser_dir, path = sys.argv[1:3]
    sys.path.insert(0, parser_dir)
    from yuxsplasm_dat import YuxsplasmDat
    # Made without reading, then read, so that what was read before an error is still there.
    data = YuxsplasmDat.__new__(YuxsplasmDat)
    with open(path, "rb") as f:
        data._io, data._parent, data._root = kaitaistruct.KaitaiStream(f), None, data
        try:
            data._read()
        except kaitaistruct.ValidationFailedError as error:
            actual = error.actual.hex() if isinstance(error.actual, bytes) else error.actual
            print(f"validation error: {type(error).__name__}, got {actual}")
            return 3
        except EOFError:
            # The section being read is the last one begun.
            begun = [s for s in ("movement", "palette", "random") if hasattr(data, s)]
            print(f"end of file in the {begun[-1]} section")
            return 4
        print("\n".join(dump(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
