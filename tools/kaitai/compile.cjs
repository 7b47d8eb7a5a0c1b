// Compiles a Kaitai Struct description into a parser: node compile.cjs KSY LANGUAGE OUT_DIR.
// kaitai-struct-compiler and js-yaml are found through NODE_PATH.
"use strict";
const fs = require("fs");
const path = require("path");
const yaml = require("js-yaml");
const KaitaiStructCompiler = require("kaitai-struct-compiler");

// The description imports nothing, so an import is an error.
const no_imports = {
    importYaml: (name) => Promise.reject(new Error(`imports ${name}, but nothing may be imported`)),
};

async function main() {
    const [ksy, language, out_dir] = process.argv.slice(2);
    const description = yaml.load(fs.readFileSync(ksy, "utf8"));
    const files = await new KaitaiStructCompiler().compile(language, description, no_imports, false);
    fs.mkdirSync(out_dir, { recursive: true });
    for (const [name, text] of Object.entries(files)) {
        fs.writeFileSync(path.join(out_dir, name), text);
        console.log(path.join(out_dir, name));
    }
}

main().catch((error) => {
    // The compiler rejects with a Scala exception whose text is in its message or toString.
    console.error(String(error && (error.message || error)).split("\n")[0]);
    process.exit(1);
});
