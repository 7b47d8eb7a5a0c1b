// Prints every value of a data file as the program's own readers read it, from the module
// that `yuxplasm-inspect --js` exports: node reference.mjs EXPORT.mjs FILE_SIZE. Rows and
// columns split a grid offset as the inspector's picture does.
import { pathToFileURL } from "node:url";

const grid_width = 320;

function record_line(k, lead, offset) {
    const second = lead + offset;
    return `movement ${k} lead ${lead} offset ${offset} second_point ${second} ` +
        `lead_row ${Math.trunc(lead / grid_width)} lead_column ${lead % grid_width} ` +
        `second_row ${Math.trunc(second / grid_width)} second_column ${second % grid_width}`;
}

const [exported, file_size] = process.argv.slice(2);
const tables = await import(pathToFileURL(exported).href);
const lines = [];
for (let k = 0; k < tables.movementRecords; k++)
    lines.push(record_line(k, tables.movement[2 * k], tables.movement[2 * k + 1]));
for (let k = 0; k < tables.paletteEntries; k++) {
    const [red, green, blue] = tables.palette.subarray(3 * k, 3 * k + 3);
    lines.push(`palette ${k} red ${red} green ${green} blue ${blue}`);
}
for (let k = 0; k < tables.randomValues; k++) lines.push(`random ${k} rval ${tables.random[k]}`);
lines.push(`end ${file_size}`);
console.log(lines.join("\n"));
