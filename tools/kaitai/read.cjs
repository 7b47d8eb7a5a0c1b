// Prints every value of a data file as the JavaScript parser compiled from the Kaitai
// description reads it: node read.cjs PARSER_DIR FILE, with kaitai-struct on NODE_PATH. The
// lines are those of reference.mjs. A validation error is one line naming the error and the
// value that broke it (bytes in hexadecimal), with status 3; the end of the file before the
// last value is one line naming the section it cuts short, with status 4.
"use strict";
const fs = require("fs");
const path = require("path");
const KaitaiStream = require("kaitai-struct/KaitaiStream");

function record_line(k, r) {
    return `movement ${k} lead ${r.lead} offset ${r.offset} second_point ${r.secondPoint} ` +
        `lead_row ${r.leadRow} lead_column ${r.leadColumn} ` +
        `second_row ${r.secondRow} second_column ${r.secondColumn}`;
}

function dump(data) {
    const lines = data.movement.map((r, k) => record_line(k, r));
    data.palette.forEach((e, k) => lines.push(`palette ${k} red ${e.red} green ${e.green} blue ${e.blue}`));
    data.random.forEach((v, k) => lines.push(`random ${k} rval ${v.rval}`));
    lines.push(`end ${data._io.pos}`);
    return lines;
}

function main() {
    const [parser_dir, file] = process.argv.slice(2);
    const YuxsplasmDat = require(path.resolve(parser_dir, "YuxsplasmDat.js"));
    const bytes = fs.readFileSync(file);
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
    // Made without reading, then read, so that what was read before an error is still there.
    const data = Object.create(YuxsplasmDat.prototype);
    Object.assign(data, { _io: new KaitaiStream(buffer), _parent: undefined, _root: data });
    try {
        data._read();
    } catch (error) {
        // The runtime's errors share no class, only their names.
        if (error.name === "EOFError") {
            // The section being read is the last one begun.
            const begun = ["movement", "palette", "random"].filter((s) => data[s] !== undefined);
            console.log(`end of file in the ${begun[begun.length - 1]} section`);
            return 4;
        }
        if (!/^Validation\w*Error$/.test(error.name)) throw error;
        const actual = error.actual instanceof Uint8Array
            ? Array.from(error.actual, (b) => b.toString(16).padStart(2, "0")).join("")
            : error.actual;
        console.log(`validation error: ${error.name}, got ${actual}`);
        return 3;
    }
    console.log(dump(data).join("\n"));
    return 0;
}

process.exitCode = main();
