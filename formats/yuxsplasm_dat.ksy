# YUXSPLASM.DAT, the plasma data file that yuxplasm writes, as a Kaitai Struct description.
meta:
  id: yuxsplasm_dat
  title: YUXSPLASM.DAT, the tables of yuxplasm's plasma effect
  application: yuxplasm
  file-extension: dat
  license: MIT
  ks-version: 0.10
  endian: le
doc: |
  YUXSPLASM.DAT is the file that yuxplasm writes into the current folder: the
  precomputed tables of a plasma display effect, always 108608 bytes. Three
  sections lie back to back, with no header, no padding and no trailer:

    section   offset  length  items
    movement       0   40000  10000 movement records of 4 bytes
    palette    40000    3072  1024 palette entries of 3 bytes
    random     43072   65536  32768 random values of 2 bytes

  A word is a 16-bit two's complement integer stored low byte first; a byte is
  unsigned. The movement and palette sections are the same bytes on every run;
  the random section is seeded from the clock and changes from run to run.
doc-ref: yuxplasm(1), DATA FILE
seq:
  - id: movement
    type: movement_record
    repeat: expr
    repeat-expr: 10000
    doc: |
      The movement section: 10000 movement records, record k at byte 4k. Record k
      is where the two points of the plasma stand at step k.
  - id: palette
    type: palette_entry
    repeat: expr
    repeat-expr: 1024
    doc: |
      The palette section: 1024 palette entries, entry k at byte 40000 + 3k.
  - id: random
    type: random_value
    repeat: expr
    repeat-expr: 32768
    doc: |
      The random section: 32768 random values, value k at byte 43072 + 2k, in the
      order the generator drew them.
  - id: after_the_end
    size-eos: true
    valid:
      expr: _.length == 0
    doc: |
      Nothing: a data file ends with its random section, at byte 108608. A
      longer file is not a data file, whatever its first 108608 bytes hold.
instances:
  grid_width:
    value: 320
    doc: |
      The width of the grid the points move on, in cells. A grid offset is
      row * 320 + column; the points use rows 1 to 99 and columns 1 to 119.
types:
  movement_record:
    doc: |
      One step of the two points on the 320-wide grid. The leading point's row is
      sin(k/16) * 49 + 50 and its column cos(k/32) * 59 + 60; the second point's
      row is cos(k/24) * 49 + 50 and its column sin(k/21) * 59 + 60, with k the
      record's number. Rows are truncated to whole numbers before they are
      multiplied by 320; columns lose their fraction only in the final words.
    seq:
      - id: lead
        type: s2
        valid:
          min: 321
          max: 31799
        doc: |
          The grid offset of the leading point, a signed word: row * 320 +
          column, in cells from the grid's first cell; 321 to 31799.
      - id: offset
        type: s2
        valid:
          min: -31478
          max: 31478
        doc: |
          The grid offset of the second point minus lead, a signed word, in
          cells; -31478 to 31478.
    instances:
      second_point:
        value: lead + offset
        doc: |
          The grid offset of the second point, in cells from the grid's first
          cell; 321 to 31799.
      lead_row:
        value: lead / _root.grid_width
        doc: The row of the leading point on the 320-wide grid; 1 to 99.
      lead_column:
        value: lead % _root.grid_width
        doc: The column of the leading point on the 320-wide grid; 1 to 119.
      second_row:
        value: second_point / _root.grid_width
        doc: The row of the second point on the 320-wide grid; 1 to 99.
      second_column:
        value: second_point % _root.grid_width
        doc: The column of the second point on the 320-wide grid; 1 to 119.
  palette_entry:
    doc: |
      One colour of the palette, on a six-bit scale: 0 is none of the component,
      62 the most the palette uses (63, the top of the scale, never occurs).
      Scale the components up for displays with eight bits per component. For
      entry k, red is sin(k/20) * sin(k/15) * 31 + 31, green sin(k/35) * sin(k/22)
      * 31 + 31 and blue sin(k/13) * sin(k/30) * 31 + 31, each truncated to a
      whole number.
    seq:
      - id: red
        type: u1
        valid:
          min: 0
          max: 62
        doc: The red component, one byte on the six-bit scale; 0 to 62.
      - id: green
        type: u1
        valid:
          min: 0
          max: 62
        doc: The green component, one byte on the six-bit scale; 0 to 62.
      - id: blue
        type: u1
        valid:
          min: 0
          max: 62
        doc: The blue component, one byte on the six-bit scale; 0 to 62.
  random_value:
    doc: |
      One value of the random block. The generator starts from the clock, with
      seed = seconds since 1970 modulo 65536; each value advances the state as
      state = state * 22695477 + 1 (modulo 2^32) and takes bits 16 to 30 of the
      new state.
    seq:
      - id: rval
        type: u2
        valid:
          min: 0
          max: 32767
        doc: |
          One pseudo-random value, an unsigned word from 0 to 32767; its top
          bit is always 0.
