// Times ReceiptPrinterEncoder's image() on the pictures zorvane-bench-image uses (same
// generator: gradients with noise), with its error-diffusion method, for the side-by-side run
// of compare_image_encoder.sh. Prints "<case> <milliseconds per image>".
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';

function picture(width, height) {
  // The same shape of picture as the C++ benchmark (its own noise source).
  const data = new Uint8ClampedArray(width * height * 4);
  let seed = 42;
  const noise = () => { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return (seed % 32) - 16; };
  let p = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const n = noise();
      data[p++] = Math.floor(x * 255 / width) + n;
      data[p++] = Math.floor(y * 255 / height) + n;
      data[p++] = Math.floor((x + y) * 255 / (width + height)) + n;
      data[p++] = 255;
    }
  }
  return { data, width, height };
}

function time(name, image, runs) {
  const encode = () => new ReceiptPrinterEncoder({ language: 'esc-pos' })
    .initialize().image(image, 576, 1024, 'floydsteinberg').encode();
  encode();  // warm-up
  const start = process.hrtime.bigint();
  for (let i = 0; i < runs; i++) encode();
  const ms = Number(process.hrtime.bigint() - start) / 1e6 / runs;
  console.log(`${name} ${ms.toFixed(2)}`);
}

time('576x1024', picture(576, 1024), 20);
time('1152x2048-to-576x1024', picture(1152, 2048), 10);
