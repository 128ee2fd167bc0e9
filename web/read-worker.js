// The page's file reads, off the page's thread: in Chromium each read of a
// file's bytes costs the thread that asks a few waits on the browser, and
// the page's thread has the table to draw. A classic script (not a module),
// so that the one-file page can start it from its own text.
//   in:  { files: [[index, File], ...] }        the files it will be asked to read
//        { id, index, start, end }              a read of file `index`
//   out: { id, buffer }                         the bytes [start, end), fewer at the file's end
//        { id, error: { name, message } }
const files = new Map();
onmessage = async ({ data }) => {
  if (data.files) {
    for (const [index, file] of data.files) files.set(index, file);
    return;
  }
  const { id, index, start, end } = data;
  try {
    const file = files.get(index);
    // A range that is the whole file is read without slicing: a slice costs
    // the browser a new blob.
    const whole = start === 0 && end >= file.size;
    const buffer = await (whole ? file : file.slice(start, end)).arrayBuffer();
    postMessage({ id, buffer }, [buffer]);
  } catch (error) {
    postMessage({ id, error: { name: error?.name, message: String(error?.message ?? error) } });
  }
};
